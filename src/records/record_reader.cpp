#include "records/record_reader.h"

#include <algorithm>
#include <cmath>

#include "platform/failure.h"
#include "platform/files.h"
#include "text/number_text.h"
#include "text/text_helpers.h"

namespace tav {
namespace {

// DOS editors and copy /a left a Ctrl-Z after the last line; readers of the
// time stopped there, so the content ends at the first one.
constexpr char kDosEndOfFile = '\x1a';

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

std::string withoutDosEnd(std::string content) {
  const auto end = content.find(kDosEndOfFile);
  if (end != std::string::npos) content.resize(end);
  return content;
}

}  // namespace

RecordReader::RecordReader(std::string content, std::string source)
    : content_(withoutDosEnd(std::move(content))), source_(std::move(source)) {}

RecordReader RecordReader::fromFile(std::string_view name) {
  return RecordReader(readFile(name), std::string(name));
}

// Counted only when a failure is reported, so reading costs nothing more.
std::size_t RecordReader::recordAt(std::size_t pos) const {
  const std::size_t end = std::min(pos, content_.size());
  std::size_t record = 1;
  for (std::size_t i = 0; i < end; ++i) {
    if (content_[i] == '\n' ||
        (content_[i] == '\r' && (i + 1 >= content_.size() || content_[i + 1] != '\n')))
      ++record;
  }
  if (pos >= content_.size() && !content_.empty() && !isLineEnd(content_.back())) ++record;
  return record;
}

void RecordReader::failPastEnd() const {
  throw Failure(kInputPastEnd).in(source_, recordAt(recordStart_ ? *recordStart_ : pos_));
}

void RecordReader::skipBlankLines() {
  while (pos_ < content_.size() && (isBlank(content_[pos_]) || isLineEnd(content_[pos_]))) ++pos_;
}

void RecordReader::beginRecord() {
  skipBlankLines();
  recordStart_ = pos_;
}

bool RecordReader::atEnd() const {
  for (std::size_t i = pos_; i < content_.size(); ++i)
    if (!isBlank(content_[i]) && !isLineEnd(content_[i])) return false;
  return true;
}

std::string RecordReader::readText() {
  // Blank lines before a field are skipped like blanks, as the field stream
  // of the old readers did.
  skipBlankLines();
  if (pos_ >= content_.size()) failPastEnd();
  fieldStart_ = pos_;
  std::string field;
  if (content_[pos_] == '"') {
    const std::size_t start = ++pos_;
    while (pos_ < content_.size() && content_[pos_] != '"' && !isLineEnd(content_[pos_])) ++pos_;
    field = content_.substr(start, pos_ - start);
    if (pos_ < content_.size() && content_[pos_] == '"') ++pos_;
    // Anything between the closing quote and the separator is not part of it.
    while (pos_ < content_.size() && content_[pos_] != ',' && !isLineEnd(content_[pos_])) ++pos_;
  } else {
    const std::size_t start = pos_;
    while (pos_ < content_.size() && content_[pos_] != ',' && !isLineEnd(content_[pos_])) ++pos_;
    field = trimRight(std::string_view(content_).substr(start, pos_ - start));
  }
  skipSeparator();
  return field;
}

void RecordReader::skipSeparator() {
  if (pos_ >= content_.size()) return;
  if (content_[pos_] == ',') {
    ++pos_;
    return;
  }
  if (content_[pos_] == '\r') ++pos_;
  if (pos_ < content_.size() && content_[pos_] == '\n') ++pos_;
}

std::int16_t RecordReader::readInteger() {
  const std::string text = readText();
  try {
    return parseInteger16(text);
  } catch (const Failure& failure) {
    throw failure.in(source_, recordOfLastField());
  }
}

std::int16_t parseInteger16(std::string_view text) {
  // Far beyond 16 bits, yet exact in a double.
  constexpr std::uint64_t kLargest = 1'000'000'000'000'000;
  const ScannedNumber whole =
      scanNumber(text, {.blanks = LeadingBlanks::kSpacesAndTabs, .sign = true, .limit = kLargest});
  if (whole.overLimit) throw Failure(kOverflow, std::string(text));
  double value = static_cast<double>(whole.magnitude);
  bool digits = whole.digits > 0;
  std::size_t i = whole.end;
  if (i < text.size() && text[i] == '.') {
    double scale = 0.1;
    for (++i; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, digits = true, scale /= 10)
      value += (text[i] - '0') * scale;
  }
  if (!digits) return 0;
  // Rounding as the old integer conversion did: to the nearest, halves to even.
  const double rounded = std::nearbyint(whole.negative ? -value : value);
  if (rounded < -32768.0 || rounded > 32767.0) throw Failure(kOverflow, std::string(text));
  return static_cast<std::int16_t>(rounded);
}

}  // namespace tav
