#include "platform/file_update.h"

#include <filesystem>

#include "platform/failure.h"
#include "platform/files.h"

namespace tav {
namespace {

// The record: a header line, then per change "R <path length> <byte count>"
// or "D <path length> 0", a line end, the path and the bytes, and a closing
// line; lengths make any byte in a path or a file safe.
constexpr std::string_view kHeader = "tavrel redo record 1\n";
constexpr std::string_view kEnd = "end\n";

std::string absolutePath(std::string_view name) {
  return std::filesystem::absolute(resolvePath(name)).lexically_normal().string();
}

class RecordParser {
 public:
  RecordParser(std::string bytes, std::string name)
      : bytes_(std::move(bytes)), name_(std::move(name)) {}

  std::string_view take(std::size_t n) {
    if (bytes_.size() - pos_ < n) fail();
    const std::string_view part = std::string_view(bytes_).substr(pos_, n);
    pos_ += n;
    return part;
  }
  std::string line() {
    const auto end = bytes_.find('\n', pos_);
    if (end == std::string::npos) fail();
    std::string text = bytes_.substr(pos_, end - pos_);
    pos_ = end + 1;
    return text;
  }
  bool atEnd() const { return pos_ == bytes_.size(); }
  [[noreturn]] void fail() const {
    throw Failure(kInputPastEnd, "a damaged redo record").in(name_);
  }

 private:
  std::string bytes_;
  std::string name_;
  std::size_t pos_ = 0;
};

std::size_t lengthIn(const std::string& text, RecordParser& parser) {
  if (text.empty() || text.size() > 12 || text.find_first_not_of("0123456789") != std::string::npos)
    parser.fail();
  return std::stoull(text);
}

}  // namespace

void FileUpdate::replace(std::string_view name, std::string bytes) {
  changes_.push_back({absolutePath(name), false, std::move(bytes)});
}

void FileUpdate::remove(std::string_view name) {
  changes_.push_back({absolutePath(name), true, {}});
}

void FileUpdate::commit(std::string_view recordName) const {
  std::string record(kHeader);
  for (const Change& c : changes_) {
    record += (c.remove ? "D " : "R ") + std::to_string(c.path.size()) + " " +
              std::to_string(c.bytes.size()) + "\n" + c.path + c.bytes;
  }
  record += kEnd;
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

bool finishPendingUpdate(std::string_view recordName) {
  if (!fileExists(recordName)) return false;
  RecordParser parser(readFile(recordName), resolvePath(recordName));
  if (parser.take(kHeader.size()) != kHeader) parser.fail();
  FileUpdate update;
  for (std::string head = parser.line(); head != kEnd.substr(0, 3); head = parser.line()) {
    const auto blank = head.find(' ', 2);
    if (head.size() < 5 || (head[0] != 'R' && head[0] != 'D') || head[1] != ' ' ||
        blank == std::string::npos)
      parser.fail();
    const std::size_t pathLength = lengthIn(head.substr(2, blank - 2), parser);
    const std::size_t byteCount = lengthIn(head.substr(blank + 1), parser);
    FileUpdate::Change change;
    change.path = std::string(parser.take(pathLength));
    change.remove = head[0] == 'D';
    change.bytes = std::string(parser.take(byteCount));
    update.changes_.push_back(std::move(change));
  }
  if (!parser.atEnd()) parser.fail();
  update.apply();
  deleteFile(recordName);
  return true;
}

}  // namespace tav
