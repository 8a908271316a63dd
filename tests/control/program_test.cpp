#include "control/program.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/virtual_console.hpp"
#include "places/resolver.hpp"
#include "printer/printer.hpp"

namespace velorin::control {
namespace {

const Settings kSettings{"my friends", "Computed with Velorin from its built-in tables"};

constexpr std::string_view kPrompt = "Another horoscope (y/n)? ";
constexpr std::string_view kPause = "Press any key to continue";

// The form's answers in the order they are asked.
struct Answers {
  std::vector<std::string> fields;
  std::string dataCorrect;
};

Answers screenAnswers() {
  return {{"Ada", "10.12.1950", "8.15", "1", "", "Bern", "7.26", "46.57", "p", "s"}, ""};
}

Answers printAnswers() {
  return {{"Ada", "10.12.1950", "8.15", "1", "", "Bern", "7.26", "46.57", "k", "p"}, "y"};
}

// A user at the virtual console: types the next form's answers when an empty
// form asks for the name, any key at a pause and the next closing key at the
// prompt, each only when nothing typed ahead is still waiting. The screens at
// which the user waits are kept.
class Session {
 public:
  explicit Session(std::vector<std::string> closingKeys) : closingKeys_(std::move(closingKeys)) {
    console_.onKeyWait([this](const console::VirtualConsole& screen) { observe(screen); });
  }

  void answer(const Answers& answers) { forms_.push_back(answers); }

  int run() { return runProgram(console_, printer_, kSettings, places::NoResolver{}); }
  void typeAheadAfterForm(std::string key) { typeAhead_ = std::move(key); }

  console::VirtualConsole& console() { return console_; }
  const printer::StringPrinter& printer() const { return printer_; }
  // Screens at the pauses and prompts of the report (not at form fields).
  const std::vector<std::string>& pages() const { return pages_; }
  const std::vector<bool>& cursorAtPages() const { return cursorAtPages_; }
  int formsDrawn() const { return formsDrawn_; }

 private:
  void observe(const console::VirtualConsole& screen) {
    const std::string row16 = screen.rowText(16);
    const bool atPause = row16.rfind(kPause, 0) == 0 && screen.cursorRow() == 16;
    const bool atPrompt = screen.cursorColumn() == static_cast<int>(kPrompt.size()) + 1 &&
                          screen.rowText(screen.cursorRow()).rfind(kPrompt, 0) == 0;
    const bool atName = screen.cursorRow() == 4 && screen.cursorColumn() == 26;
    if (console_.pendingKeys() > 0) return;  // a key typed ahead answers at once
    if (atName && !forms_.empty()) {
      ++formsDrawn_;
      for (const std::string& field : forms_.front().fields) console_.typeLine(field);
      console_.typeLine(forms_.front().dataCorrect);
      if (!typeAhead_.empty()) console_.type(console::Key{typeAhead_});
      typeAhead_.clear();
      forms_.erase(forms_.begin());
      return;
    }
    if (!atPause && !atPrompt) return;
    pages_.push_back(screen.toString());
    cursorAtPages_.push_back(screen.cursorVisible());
    if (atPause) {
      console_.type(console::keys::function(5));  // any key continues
    } else if (!closingKeys_.empty()) {
      console_.type(console::Key{closingKeys_.front()});
      closingKeys_.erase(closingKeys_.begin());
    }
  }

  console::VirtualConsole console_;
  printer::StringPrinter printer_;
  std::vector<std::string> closingKeys_;
  std::vector<Answers> forms_;
  std::string typeAhead_;
  std::vector<std::string> pages_;
  std::vector<bool> cursorAtPages_;
  int formsDrawn_ = 0;
};

std::string blankScreen() {
  std::string screen;
  for (int row = 0; row < console::kRows; ++row)
    screen += std::string(console::kColumns, ' ') + "\n";
  return screen;
}

TEST(HoroscopeCycle, ScreenModeRunsEverySectionAndEndsOnN) {
  Session session({"n"});
  session.answer(screenAnswers());
  EXPECT_EQ(session.run(), 0);
  // Input, Overview, Planets, Elements and crosses, Cusps, then the aspects
  // (one page or more) and the closing prompt.
  ASSERT_GE(session.pages().size(), 6u);
  EXPECT_NE(session.pages().back().find(kPrompt), std::string::npos);
  EXPECT_EQ(session.printer().lineCount(), 0) << "screen mode never prints";
  // The key at the prompt clears the screen and the program ends there.
  EXPECT_EQ(session.console().toString(), blankScreen());
}

TEST(HoroscopeCycle, CursorIsHiddenOnReportPagesAndShownAtThePrompt) {
  Session session({"n"});
  session.answer(screenAnswers());
  ASSERT_EQ(session.run(), 0);
  const auto& visible = session.cursorAtPages();
  ASSERT_FALSE(visible.empty());
  for (std::size_t i = 0; i + 1 < visible.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(visible[i]);
  }
  EXPECT_TRUE(visible.back());
}

TEST(HoroscopeCycle, EveryKeyButNAtThePromptStartsAnEmptyForm) {
  const std::string kRestartKeys[] = {"y", "Y", "\r", "\x1b", std::string("\0K", 2), " "};
  for (const std::string& key : kRestartKeys) {
    SCOPED_TRACE(testing::PrintToString(key));
    Session session({key, "N"});
    session.answer(screenAnswers());
    session.answer(screenAnswers());
    EXPECT_EQ(session.run(), 0);
    EXPECT_EQ(session.formsDrawn(), 2);
  }
}

TEST(HoroscopeCycle, ASecondHoroscopeOfTheSameDataIsTheSame) {
  Session session({"y", "n"});
  session.answer(printAnswers());
  session.answer(printAnswers());
  ASSERT_EQ(session.run(), 0);
  const auto& pages = session.pages();
  ASSERT_EQ(pages.size() % 2, 0u);
  const std::size_t half = pages.size() / 2;
  for (std::size_t i = 0; i < half; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(pages[i], pages[half + i]);
  }
  const std::string& bytes = session.printer().bytes();
  ASSERT_EQ(bytes.size() % 2, 0u);
  EXPECT_EQ(bytes.substr(0, bytes.size() / 2), bytes.substr(bytes.size() / 2));
  EXPECT_EQ(session.printer().reportCount(), 2);
}

TEST(HoroscopeCycle, ANegativeDataCorrectAnswerBringsBackAnEmptyForm) {
  const char* kNegative[] = {"n", "N", "no", "yes", " y", "x"};
  for (const char* answer : kNegative) {
    SCOPED_TRACE(answer);
    Session session({"n"});
    Answers first = screenAnswers();
    first.dataCorrect = answer;
    session.answer(first);
    // The second form is answered differently; its report must not show the
    // first form's name.
    Answers second = screenAnswers();
    second.fields[0] = "Bea";
    session.answer(second);
    ASSERT_EQ(session.run(), 0);
    EXPECT_EQ(session.formsDrawn(), 2);
    ASSERT_FALSE(session.pages().empty());
    EXPECT_NE(session.pages().front().find("Horoscope of Bea"), std::string::npos);
    EXPECT_EQ(session.pages().front().find("Ada"), std::string::npos);
  }
}

TEST(HoroscopeCycle, AReportAfterARestartEqualsAFirstReport) {
  Session restarted({"n"});
  Answers abandoned = printAnswers();
  abandoned.dataCorrect = "n";
  restarted.answer(abandoned);
  restarted.answer(printAnswers());
  ASSERT_EQ(restarted.run(), 0);

  Session first({"n"});
  first.answer(printAnswers());
  ASSERT_EQ(first.run(), 0);
  EXPECT_EQ(restarted.pages(), first.pages());
  EXPECT_EQ(restarted.printer().bytes(), first.printer().bytes());
}

TEST(HoroscopeCycle, AKeyTypedAheadAnswersTheFirstPause) {
  Session session({"n"});
  Answers answers = screenAnswers();
  // Typed right after the data-correct Enter, while the report is computed:
  // it satisfies the first pause, so the first page the user waits at is the
  // Overview.
  session.answer(answers);
  session.typeAheadAfterForm("q");
  ASSERT_EQ(session.run(), 0);
  ASSERT_FALSE(session.pages().empty());
  EXPECT_EQ(session.pages().front().substr(0, 8), "Overview");
}

TEST(HoroscopeCycle, RunningOutOfKeysEndsTheSession) {
  console::VirtualConsole console;
  printer::StringPrinter printer;
  console.typeLine("Ada");
  EXPECT_THROW(runProgram(console, printer, kSettings, places::NoResolver{}), console::SessionEnd);
}

}  // namespace
}  // namespace velorin::control
