#pragma once

#include <poll.h>
#include <sys/types.h>

#include <functional>
#include <span>
#include <string_view>
#include <vector>

namespace velorin::terminal {

// Undo actions of changes to the terminal and the process, run last first.
class ExitStack {
 public:
  ExitStack() = default;
  ~ExitStack() { unwind(); }
  ExitStack(const ExitStack&) = delete;
  ExitStack& operator=(const ExitStack&) = delete;

  void push(std::function<void()> undo) { undos_.push_back(std::move(undo)); }
  // Runs every undo, the most recent first, and forgets them; an undo that
  // throws does not keep the others from running.
  void unwind() noexcept;

 private:
  std::vector<std::function<void()>> undos_;
};

// What the signal handlers saw since the last look, apart from the signals
// that end the program.
struct SessionEvents {
  bool resized = false;    // the terminal changed its size
  bool suspend = false;    // Ctrl-Z: the user wants the shell back for a while
  bool continued = false;  // the process runs again after a stop
};

// What the terminal's input holds right now.
enum class InputState {
  empty,    // nothing to read
  waiting,  // bytes to read
  atEnd,    // the terminal has gone: it reports input but holds no byte
};

// The terminal columns and rows as the system reports them; 0 when unknown.
struct TerminalSize {
  int columns = 0;
  int rows = 0;
};

// The process side of a terminal program, made once in main: checks that
// standard input and output are terminals, takes the locale from the
// environment, keeps the terminal modes and installs the signal handlers.
// Every change registers its undo; the destructor undoes them in reverse, so
// the terminal is handed back as it was on every way out. The terminal
// library registers its own undo through addUndo.
//
// SIGINT, SIGTERM, SIGHUP, SIGQUIT and every other signal whose default
// action ends the process (SIGUSR1, SIGALRM, SIGPIPE and SIGXFSZ from outside,
// the real-time signals ...) only set a flag and wake the input wait, which
// then ends the session with status 128 + signal; one the caller ignores stays
// ignored. At the end keys typed ahead and not read are discarded. Crash
// signals end the printer command's group, restore the terminal modes, write
// the crash restore bytes, reinstall the handler that was there before and
// raise the signal again; should the program live on (the signal was ignored
// before), it ends with status 128 + signal.
class TerminalSession {
 public:
  // Throws SessionEnd (status 2) when standard input or output is not a
  // terminal; nothing has been changed or drawn then.
  TerminalSession();
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  void addUndo(std::function<void()> undo) { exitStack_.push(std::move(undo)); }
  // The bytes a crash handler and Ctrl-Z write to the terminal (leave the
  // full-screen mode, show the cursor); at most 255 bytes are kept.
  void setCrashRestore(std::string_view bytes) noexcept;

  // Blocks without using the processor until the terminal has input, a
  // signal arrived or timeoutMs passed (-1: no limit); false only when the
  // time passed. Throws SessionEnd (status 129) when the terminal has gone.
  bool waitForInput(int timeoutMs = -1);
  // The printer's part of the wait: blocks until one of fds is ready (its
  // revents set), a signal arrived or timeoutMs passed (-1: no limit). The
  // terminal is watched only for its end; keys typed meanwhile stay for
  // later. Throws SessionEnd (status 129) when the terminal has gone.
  void waitForPrinter(std::span<pollfd> fds, int timeoutMs);
  // The process group of a printer command (0: none): stopped while the
  // program is stopped and continued with it.
  // A crash ends the group before the program goes.
  void setCompanionGroup(pid_t group) noexcept;
  // Looks at the input without waiting.
  [[nodiscard]] InputState inputState() const;
  // Throws SessionEnd (128 + signal) after an end signal; otherwise returns
  // and clears the other events.
  SessionEvents takeEvents();
  // After Ctrl-Z (SessionEvents::suspend): the signal handler has handed
  // the terminal back already, writing the crash restore bytes and the
  // modes from the start, if this process had the terminal then. Stops the
  // process as Ctrl-Z does and returns when it is continued, at once when it
  // was continued since.
  void suspend();
  // This process's group has the terminal (or that cannot be told).
  [[nodiscard]] bool inForeground() const noexcept;
  [[nodiscard]] TerminalSize terminalSize() const;

 private:
  void installHandlers();
  // Stops the process as Ctrl-Z does; returns when it is continued.
  void stopUntilContinued();

  ExitStack exitStack_;
  int wakeRead_ = -1;
  pid_t companionGroup_ = 0;
};

}  // namespace velorin::terminal
