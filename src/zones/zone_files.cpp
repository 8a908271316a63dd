#include "zones/zone_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>

namespace velorin::zones {
namespace {

// A zone file larger than this is damaged; the largest real one is a few
// kilobytes.
constexpr std::size_t kLargestZoneFile = std::size_t{1} << 20;
// The largest text file of the folder that is read whole (tzdata.zi is about
// 100 kilobytes, leapseconds a few).
constexpr std::size_t kLargestTextFile = std::size_t{8} << 20;
// A folder with more entries than this, or folders nested deeper, is
// damaged: the database has about 2000 files three folders deep.
constexpr std::size_t kMostEntries = 20000;
constexpr int kDeepestFolder = 8;

// The length of a zone file's header: magic, version, fifteen reserved bytes
// and six counts.
constexpr std::size_t kHeaderBytes = 44;
// No change lies after the year 9999: date/tz computes a day beyond them.
constexpr std::int64_t kLatestChange = 253402300799;

// The big-endian number of `size` bytes at bytes[at], as unsigned.
std::uint64_t bigEndianAt(std::string_view bytes, std::size_t at, std::size_t size) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < size; ++i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

// The same number read as signed, two's complement.
std::int64_t signedAt(std::string_view bytes, std::size_t at, std::size_t size) {
  const std::uint64_t value = bigEndianAt(bytes, at, size);
  if (size == 8) return static_cast<std::int64_t>(value);
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

// The length of the data after a header at bytes[at] whose times take
// timeBytes each; nothing where the header is not one or the data do not fit
// the file. With `read` (the data date/tz reads), also nothing where a change
// names a type the data lack, where the changes are out of order or beyond
// kLatestChange, or where a type names an abbreviation the data lack, has an
// offset beyond kWidestOffsetSeconds or a summer flag other than 0 and 1.
std::optional<std::size_t> dataLength(std::string_view bytes, std::size_t at, std::size_t timeBytes,
                                      bool read) {
  if (bytes.size() < at || bytes.size() - at < kHeaderBytes || bytes.substr(at, 4) != "TZif") {
    return {};
  }
  std::size_t counts[6];
  for (std::size_t i = 0; i < 6; ++i) {
    counts[i] = static_cast<std::size_t>(bigEndianAt(bytes, at + 20 + 4 * i, 4));
    // every count is of items of a byte or more
    if (counts[i] > bytes.size()) return {};
  }
  const auto [utCount, standardCount, leapCount, timeCount, typeCount, charCount] = counts;
  const std::size_t length = timeCount * (timeBytes + 1) + typeCount * 6 + charCount +
                             leapCount * (timeBytes + 4) + standardCount + utCount;
  const std::size_t data = at + kHeaderBytes;
  if (bytes.size() - data < length) return {};
  if (!read) return length;
  if (typeCount == 0 || (utCount != 0 && utCount != typeCount) ||
      (standardCount != 0 && standardCount != typeCount)) {
    return {};
  }
  for (std::size_t i = 0; i < timeCount; ++i) {
    const std::int64_t change = signedAt(bytes, data + i * timeBytes, timeBytes);
    if (change > kLatestChange) return {};
    if (i > 0 && change <= signedAt(bytes, data + (i - 1) * timeBytes, timeBytes)) return {};
    if (static_cast<unsigned char>(bytes[data + timeCount * timeBytes + i]) >= typeCount) return {};
  }
  const std::size_t types = data + timeCount * (timeBytes + 1);
  for (std::size_t i = 0; i < typeCount; ++i) {
    const std::int64_t offset = signedAt(bytes, types + i * 6, 4);
    if (offset < -kWidestOffsetSeconds || offset > kWidestOffsetSeconds) return {};
    if (static_cast<unsigned char>(bytes[types + i * 6 + 4]) > 1) return {};
    if (static_cast<unsigned char>(bytes[types + i * 6 + 5]) >= charCount) return {};
  }
  return length;
}

// Names date/tz never walks into: hidden entries, the posix and right copies.
bool skippedFolder(std::string_view name) {
  return name.empty() || name.front() == '.' || name.substr(0, 5) == "posix" || name == "right";
}

// Files of the folder that are no zone, which date/tz skips too.
bool skippedFile(std::string_view name) {
  constexpr std::string_view kNoZones[] = {
      "Factory",      "iso3166.tab", "+VERSION",  "version",     "zone.tab",
      "zone1970.tab", "zonenow.tab", "tzdata.zi", "leapseconds", "leap-seconds.list"};
  return std::find(std::begin(kNoZones), std::end(kNoZones), name) != std::end(kNoZones);
}

// What a path is, looked at without opening it.
enum class Entry { kAbsent, kRegular, kFolder, kOther };

Entry entryAt(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return Entry::kAbsent;
  if (S_ISREG(info.st_mode)) return Entry::kRegular;
  if (S_ISDIR(info.st_mode)) return Entry::kFolder;
  return Entry::kOther;
}

// Whether every line of a leapseconds file is a comment or a leap second as
// date/tz takes them: any other line it writes to standard error, over the
// form.
bool leapLines(std::string_view text) {
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.empty() || line.front() == '#') continue;
    const auto start = line.find_first_not_of(" \t\r\f\v");
    if (start == std::string_view::npos) continue;
    line.remove_prefix(start);
    std::string word;
    for (std::size_t i = 0;
         i < line.size() && i < 4 && std::isspace(static_cast<unsigned char>(line[i])) == 0; ++i) {
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(line[i])));
    }
    if (std::string_view("leap").substr(0, word.size()) != word) return false;
  }
  return true;
}

// The fault of the files date/tz reads when it first opens the folder, ""
// where it may read them.
std::string startFilesFault(const std::string& folder) {
  for (const char* name : {"+VERSION", "version", "leapseconds", "leap-seconds.list"}) {
    const std::string path = folder + "/" + name;
    if (entryAt(path) != Entry::kAbsent && entryAt(path) != Entry::kRegular) {
      return path + " is no regular file";
    }
  }
  const FileBytes leaps = readRegularFile(folder + "/leapseconds", kLargestTextFile);
  if (leaps.state == FileBytes::State::kRead) {
    return leapLines(leaps.bytes) ? "" : folder + "/leapseconds holds lines of no leap second";
  }
  if (leaps.state != FileBytes::State::kAbsent) return folder + "/leapseconds is too large";
  if (readRegularFile(folder + "/leap-seconds.list", 0).state != FileBytes::State::kAbsent) {
    return "";
  }
  // without either list date/tz takes the leap seconds from a zone file
  for (const char* name : {"right/UTC", "UTC"}) {
    const std::string path = folder + "/" + name;
    const FileBytes file = readRegularFile(path, kLargestZoneFile);
    if (file.state == FileBytes::State::kAbsent) continue;
    if (file.state != FileBytes::State::kRead || !zoneFileRule(file.bytes)) {
      return path + " is no zone file";
    }
    return "";
  }
  return "";
}

// A folder closed when the walk leaves it.
struct FolderCloser {
  void operator()(DIR* folder) const { closedir(folder); }
};

}  // namespace

std::string zoneFolder() {
  if (entryAt("/usr/share/zoneinfo/uclibc") == Entry::kFolder) return "/usr/share/zoneinfo/uclibc";
  return "/usr/share/zoneinfo";
}

FileBytes readRegularFile(const std::string& path, std::size_t limit) {
  FileBytes file;
  const Entry entry = entryAt(path);
  if (entry == Entry::kAbsent) return file;
  file.state = FileBytes::State::kNotRegular;
  if (entry != Entry::kRegular) return file;
  // never waits, even where the file was changed into a FIFO meanwhile
  const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (descriptor < 0) {
    file.state = FileBytes::State::kAbsent;
    return file;
  }
  struct stat info {};
  if (fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(descriptor);
    return file;
  }
  file.state = FileBytes::State::kTooLarge;
  if (static_cast<std::uint64_t>(info.st_size) > limit) {
    close(descriptor);
    return file;
  }
  std::string bytes(limit + 1, '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = read(descriptor, bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  close(descriptor);
  if (done > limit) return file;
  bytes.resize(done);
  file.state = FileBytes::State::kRead;
  file.bytes = std::move(bytes);
  return file;
}

std::optional<std::string> zoneFileRule(std::string_view bytes) {
  if (bytes.size() < kHeaderBytes) return {};
  const char version = bytes[4];
  if (version != '\0' && (version < '2' || version > '9')) return {};
  // the first data, with times of four bytes; a newer file repeats them with
  // times of eight bytes, and its last line is the rule
  const auto first = dataLength(bytes, 0, 4, version == '\0');
  if (!first) return {};
  if (version == '\0') return std::string();
  const std::size_t second = kHeaderBytes + *first;
  const auto length = dataLength(bytes, second, 8, true);
  // date/tz stops the program where the two headers name different versions
  if (!length || bytes[second + 4] != version) return {};
  const std::size_t footer = second + kHeaderBytes + *length;
  if (bytes.size() - footer < 2 || bytes[footer] != '\n' || bytes.back() != '\n') return {};
  const std::string_view rule = bytes.substr(footer + 1, bytes.size() - footer - 2);
  const bool printable =
      std::all_of(rule.begin(), rule.end(), [](char c) { return c > ' ' && c < 0x7F; });
  return printable ? std::string(rule) : std::string();
}

std::optional<std::string> checkedZoneFile(const std::string& folder, const std::string& zone) {
  const FileBytes file = readRegularFile(folder + "/" + zone, kLargestZoneFile);
  if (file.state != FileBytes::State::kRead) return {};
  return zoneFileRule(file.bytes);
}

ZoneFolder walkZoneFolder(const std::string& folder) {
  ZoneFolder walked;
  if (entryAt(folder) != Entry::kFolder) {
    walked.fault = "no folder " + folder;
    return walked;
  }
  walked.state = ZoneFolder::State::kDamaged;
  walked.fault = startFilesFault(folder);
  if (!walked.fault.empty()) return walked;
  // breadth first, as date/tz walks: (folder below the zone folder, depth)
  std::deque<std::pair<std::string, int>> folders{{"", 0}};
  std::size_t entries = 0;
  while (!folders.empty()) {
    const auto [below, depth] = std::move(folders.front());
    folders.pop_front();
    const std::unique_ptr<DIR, FolderCloser> listing(opendir((folder + "/" + below).c_str()));
    if (!listing) continue;
    while (const dirent* found = readdir(listing.get())) {
      const std::string_view name = found->d_name;
      if (skippedFolder(name)) continue;
      if (++entries > kMostEntries) {
        walked.fault = folder + " holds more than " + std::to_string(kMostEntries) + " files";
        return walked;
      }
      const std::string zone = below.empty() ? std::string(name) : below + "/" + std::string(name);
      const std::string path = folder + "/" + zone;
      struct stat info {};
      if (lstat(path.c_str(), &info) != 0) continue;
      const Entry entry = S_ISLNK(info.st_mode)   ? entryAt(path)
                          : S_ISREG(info.st_mode) ? Entry::kRegular
                          : S_ISDIR(info.st_mode) ? Entry::kFolder
                                                  : Entry::kOther;
      if (entry == Entry::kFolder && S_ISLNK(info.st_mode)) {
        walked.fault = path + " is a link to a folder";
        return walked;
      }
      if (entry == Entry::kFolder) {
        if (depth + 1 > kDeepestFolder) {
          walked.fault = path + " lies too deep";
          return walked;
        }
        folders.emplace_back(zone, depth + 1);
      } else if (skippedFile(name)) {
        continue;
      } else if (entry == Entry::kRegular) {
        walked.files.insert(zone);
      } else if (entry == Entry::kOther) {
        walked.notRegular.insert(zone);
      }
    }
  }
  walked.state = ZoneFolder::State::kFound;
  walked.fault.clear();
  return walked;
}

std::string zoneDataVersion(const std::string& folder) {
  // letters, digits and a few marks, as versions are spelt ("2025b")
  const auto plain = [](std::string_view text) {
    std::string version;
    for (const char c : text.substr(0, 32)) {
      if (std::isalnum(static_cast<unsigned char>(c)) == 0 && c != '.' && c != '-' && c != '+') {
        break;
      }
      version += c;
    }
    return version;
  };
  const FileBytes versionFile = readRegularFile(folder + "/+VERSION", 4096);
  if (versionFile.state == FileBytes::State::kRead) {
    const auto start = versionFile.bytes.find_first_not_of(" \t\r\n");
    if (start != std::string::npos) return plain(std::string_view(versionFile.bytes).substr(start));
  }
  const FileBytes source = readRegularFile(folder + "/tzdata.zi", kLargestTextFile);
  if (source.state != FileBytes::State::kRead) return "";
  // the version line is among the comments at the head of the file
  std::string_view text = source.bytes;
  constexpr std::string_view kVersionLine = "# version ";
  while (!text.empty() && text.front() == '#') {
    if (text.substr(0, kVersionLine.size()) == kVersionLine) {
      return plain(text.substr(kVersionLine.size()));
    }
    const auto end = text.find('\n');
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return "";
}

}  // namespace velorin::zones
