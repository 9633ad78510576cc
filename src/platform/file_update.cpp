#include "platform/file_update.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "platform/failure.h"
#include "platform/files.h"
#include "platform/kill_point.h"

namespace tav {
namespace {

// The record: a header line, then per change "R <name length> <byte count>"
// or "D <name length> 0", a line end, the name and the bytes, and a closing
// line "end" and the CRC-32 of everything before it in eight lower-case hex
// digits; lengths make any byte in a name or a file safe. A name inside the
// record's directory is kept relative to it, so a moved or copied door
// directory replays into itself; only a file elsewhere (a bulletin in the
// board's own directory) is named from the root.
constexpr std::string_view kHeader = "tavrel redo record 2\n";
constexpr std::string_view kEndMark = "end ";
// The previous format: names from the root, no checksum, "end" alone.
constexpr std::string_view kOldHeader = "tavrel redo record 1\n";
constexpr std::string_view kOldEnd = "end";

constexpr std::array<std::uint32_t, 256> kCrcTable = [] {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t n = 0; n < 256; ++n) {
    std::uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}();

std::uint32_t crc32(std::string_view bytes) {
  std::uint32_t c = 0xFFFFFFFFu;
  for (const char b : bytes) c = kCrcTable[(c ^ static_cast<std::uint8_t>(b)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

std::string hex8(std::uint32_t value) {
  char text[9];
  std::snprintf(text, sizeof text, "%08x", value);
  return text;
}

std::string absolutePath(std::string_view name) {
  return std::filesystem::absolute(resolvePath(name)).lexically_normal().string();
}

// The directory of the record, from the root, ending in "/".
std::string directoryOf(std::string_view recordName) {
  std::string dir = std::filesystem::path(absolutePath(recordName)).parent_path().string();
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

// The name a path is kept under in a record that lives in `dir`.
std::string storedName(const std::string& path, const std::string& dir) {
  return path.starts_with(dir) && path.size() > dir.size() ? path.substr(dir.size()) : path;
}

// True when every component of the relative name is a plain name: none
// empty, ".", or "..", so the name cannot leave its directory.
bool plainRelative(std::string_view name) {
  if (name.empty() || name.front() == '/') return false;
  for (std::size_t pos = 0; pos <= name.size();) {
    std::size_t end = name.find('/', pos);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view component = name.substr(pos, end - pos);
    if (component.empty() || component == "." || component == "..") return false;
    pos = end + 1;
  }
  return true;
}

class RecordParser {
 public:
  RecordParser(std::string_view bytes, std::string name) : bytes_(bytes), name_(std::move(name)) {}

  std::string_view take(std::size_t n) {
    if (bytes_.size() - pos_ < n) fail();
    const std::string_view part = bytes_.substr(pos_, n);
    pos_ += n;
    return part;
  }
  std::string_view line() {
    const auto end = bytes_.find('\n', pos_);
    if (end == std::string_view::npos) fail();
    const std::string_view text = bytes_.substr(pos_, end - pos_);
    pos_ = end + 1;
    return text;
  }
  std::size_t pos() const { return pos_; }
  bool atEnd() const { return pos_ == bytes_.size(); }
  [[noreturn]] void fail() const {
    throw Failure(kInputPastEnd, "a damaged redo record").in(name_);
  }

 private:
  std::string_view bytes_;
  std::string name_;
  std::size_t pos_ = 0;
};

std::size_t lengthIn(std::string_view text, const RecordParser& parser) {
  if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos)
    parser.fail();
  return std::stoull(std::string(text));
}

struct StoredChange {
  std::string name;  // as stored: relative to the record's directory, or from the root
  bool remove = false;
  std::string bytes;
};

struct ParsedRecord {
  bool oldFormat = false;
  std::vector<StoredChange> changes;
};

// The changes of a record's bytes; a damaged record (any byte of it, by the
// checksum) fails with 62 naming the record.
ParsedRecord parseRecord(std::string_view bytes, const std::string& recordPath) {
  RecordParser parser(bytes, recordPath);
  ParsedRecord parsed;
  const std::string_view header = parser.take(kHeader.size());
  if (header == kOldHeader)
    parsed.oldFormat = true;
  else if (header != kHeader)
    parser.fail();
  for (;;) {
    const std::size_t lineStart = parser.pos();
    const std::string_view head = parser.line();
    if (parsed.oldFormat && head == kOldEnd) break;
    if (!parsed.oldFormat && head.starts_with(kEndMark)) {
      const std::string_view sum = head.substr(kEndMark.size());
      if (sum != hex8(crc32(bytes.substr(0, lineStart)))) parser.fail();
      break;
    }
    const auto blank = head.find(' ', 2);
    if (head.size() < 5 || (head[0] != 'R' && head[0] != 'D') || head[1] != ' ' ||
        blank == std::string_view::npos)
      parser.fail();
    const std::size_t nameLength = lengthIn(head.substr(2, blank - 2), parser);
    const std::size_t byteCount = lengthIn(head.substr(blank + 1), parser);
    StoredChange change;
    change.name = std::string(parser.take(nameLength));
    change.remove = head[0] == 'D';
    change.bytes = std::string(parser.take(byteCount));
    parsed.changes.push_back(std::move(change));
  }
  if (!parser.atEnd()) parser.fail();
  return parsed;
}

// A descriptor closed with the object.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  int get() const { return fd_; }

 private:
  int fd_;
};

struct RecordFile {
  std::string bytes;
  bool ownUser = false;  // its owner is this process's user
};

// The record's bytes and whose it is. It lies in a directory others may
// write (the board's user, when the league run is root's), so it is read as
// the file that is there, never through a link, and its owner is that of
// the very file read.
RecordFile readRecordFile(const std::string& path) {
  const int fd = openNoFollowAt(AT_FDCWD, path, O_RDONLY);
  if (fd < 0) {
    if (errno == ELOOP) throw Failure(kPermissionDenied, "a redo record that is a link").in(path);
    throwFileFailure(errno, path);
  }
  const Descriptor open(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    throw Failure(kPermissionDenied, "a redo record that is not a file").in(path);
  RecordFile file;
  file.ownUser = info.st_uid == ::geteuid();
  file.bytes = readAllBytes(fd, path);
  return file;
}

[[noreturn]] void refuse(const std::string& recordPath, const std::string& why) {
  throw Failure(kPermissionDenied, why + "; the record is kept, nothing changed").in(recordPath);
}

// One change of a replay that another user's record asked for, made
// through descriptors: the directories on the way were opened without
// following a link, and the file is created, renamed and deleted inside
// the last of them, so nothing the record's writer may have put in the way
// (a link, a renamed directory) leads out of the record's directory.
struct ConfinedChange {
  std::string path;  // for messages
  std::shared_ptr<Descriptor> dir;
  std::string leaf;
  bool remove = false;
  const std::string* bytes = nullptr;
};

std::shared_ptr<Descriptor> openConfined(const std::string& recordDir, std::string_view name,
                                         const std::string& recordPath) {
  beforeFileSystemCall();
  auto dir =
      std::make_shared<Descriptor>(::open(recordDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir->get() < 0) throwFileFailure(errno, recordDir);
  for (std::size_t pos = 0;;) {
    const std::size_t slash = name.find('/', pos);
    if (slash == std::string_view::npos) return dir;
    const std::string component(name.substr(pos, slash - pos));
    beforeFileSystemCall();
    auto next = std::make_shared<Descriptor>(
        ::openat(dir->get(), component.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (next->get() < 0) {
      if (errno == ELOOP || errno == ENOTDIR)
        refuse(recordPath, "written by another user, it names " + recordDir + std::string(name) +
                               " through a link");
      throwFileFailure(errno, recordDir + std::string(name));
    }
    dir = std::move(next);
    pos = slash + 1;
  }
}

void syncDirectory(const Descriptor& dir) {
  beforeFileSystemCall();
  ::fsync(dir.get());  // as flushDirectory: the change is in place either way
}

void applyConfined(const ConfinedChange& c) {
  const int dir = c.dir->get();
  if (c.remove) {
    beforeFileSystemCall();
    if (::unlinkat(dir, c.leaf.c_str(), 0) == 0) {
      syncDirectory(*c.dir);
    } else if (errno != ENOENT) {
      throwFileFailure(errno, c.path);
    }
    return;
  }
  replaceFileAt(dir, c.leaf, *c.bytes, c.path, LinkAtName::kNotFollowed);
}

}  // namespace

void FileUpdate::replace(std::string_view name, std::string bytes) {
  changes_.push_back({absolutePath(name), false, std::move(bytes)});
}

void FileUpdate::remove(std::string_view name) {
  changes_.push_back({absolutePath(name), true, {}});
}

void FileUpdate::commit(std::string_view recordName) const {
  const std::string dir = directoryOf(recordName);
  std::string record(kHeader);
  for (const Change& c : changes_) {
    const std::string name = storedName(c.path, dir);
    record += (c.remove ? "D " : "R ") + std::to_string(name.size()) + " " +
              std::to_string(c.bytes.size()) + "\n" + name + c.bytes;
  }
  record += std::string(kEndMark) + hex8(crc32(record)) + "\n";
  replaceFile(recordName, record);
  apply();
  deleteFile(recordName);
}

// A deletion is on disk only once its directory is: the redo record, which
// goes next, must not outlast it on disk by a power cut and leave the file
// back with nothing to delete it again.
void FileUpdate::apply() const {
  for (const Change& c : changes_) {
    if (!c.remove) {
      replaceFile(c.path, c.bytes);
    } else if (deleteFileIfExists(c.path)) {
      flushDirectory(std::filesystem::path(c.path).parent_path().string());
    }
  }
}

// The record is not to be trusted: whoever can write the door directory can
// write it, and the league run that replays it is often root's. So it is
// replayed only into the files its writer could have changed itself: names
// inside its own directory, and names elsewhere only when this process's
// user wrote it; another user's record is replayed without following any
// link. Every name is checked before anything changes.
bool finishPendingUpdate(std::string_view recordName) {
  if (!fileExists(recordName)) return false;
  const std::string recordPath = resolvePath(recordName);
  const RecordFile file = readRecordFile(recordPath);
  const ParsedRecord parsed = parseRecord(file.bytes, recordPath);
  const std::string dir = directoryOf(recordPath);
  FileUpdate update;
  std::vector<ConfinedChange> confined;
  for (const StoredChange& change : parsed.changes) {
    // The previous format named every file from the root; what lies inside
    // the directory is taken as a name in it, anything else is refused (it
    // may be the old place of a moved directory).
    const std::string name = parsed.oldFormat ? storedName(change.name, dir) : change.name;
    const bool elsewhere = !name.empty() && name.front() == '/';
    if (elsewhere && (parsed.oldFormat || !file.ownUser)) {
      refuse(recordPath, (file.ownUser ? "it names " : "written by another user, it names ") +
                             name + ", outside " + dir);
    }
    if (!elsewhere && !plainRelative(name))
      refuse(recordPath, "it names " + dir + name + ", outside " + dir);
    if (file.ownUser) {
      update.changes_.push_back({elsewhere ? name : dir + name, change.remove, change.bytes});
      continue;
    }
    const auto slash = name.rfind('/');
    confined.push_back({dir + name, openConfined(dir, name, recordPath),
                        slash == std::string::npos ? name : name.substr(slash + 1), change.remove,
                        &change.bytes});
  }
  if (file.ownUser) {
    update.apply();
  } else {
    for (const ConfinedChange& c : confined) applyConfined(c);
  }
  deleteFile(recordName);
  return true;
}

}  // namespace tav
