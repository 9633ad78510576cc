// Translation for UTF-8 callers. The glyphs come from the one CP437 table
// the sysop's screen uses too; why a table and not iconv is said there.

#include "door/line/line_charset.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "text/cp437.h"
#include "text/number_text.h"

namespace tav {

namespace {

// Bytes that pass untranslated: the controls a UTF-8 terminal acts on as a
// BBS terminal does, and ASCII, which is the same in both.
constexpr std::array<bool, 256> kPassed = [] {
  std::array<bool, 256> table{};
  for (std::size_t byte : {0x00u, 0x07u, 0x08u, 0x09u, 0x0Au, 0x0Du, 0x1Bu}) table[byte] = true;
  for (std::size_t byte = 0x20; byte < 0x7F; ++byte) table[byte] = true;
  return table;
}();

// ANSI.SYS and BBS terminals clear the screen on a form feed; VT terminals
// take it as a line feed.
constexpr std::string_view kClearScreen = "\x1b[2J\x1b[H";

}  // namespace

std::optional<Charset> charsetNamed(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == "cp437") return Charset::cp437;
  if (lower == "utf8" || lower == "utf-8") return Charset::utf8;
  if (lower == "auto") return Charset::automatic;
  return std::nullopt;
}

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads the digits at `i` as a number and moves past them; false when there
// are none or more than a screen's size could need.
bool readNumber(std::string_view bytes, std::size_t& i, int& number) {
  constexpr std::size_t kMostDigits = 4;
  const ScannedNumber n = scanNumber(bytes.substr(i));
  if (n.digits == 0 || n.digits > kMostDigits) return false;
  number = static_cast<int>(n.magnitude);
  i += n.end;
  return true;
}

}  // namespace

std::optional<CursorReport> findCursorReport(std::string_view bytes) {
  for (std::size_t at = bytes.find("\x1b["); at != std::string_view::npos;
       at = bytes.find("\x1b[", at + 1)) {
    CursorReport report{at, 0, 0, 0};
    std::size_t i = at + 2;
    if (!readNumber(bytes, i, report.row) || i >= bytes.size() || bytes[i++] != ';') continue;
    if (!readNumber(bytes, i, report.column) || i >= bytes.size() || bytes[i++] != 'R') continue;
    report.length = i - at;
    return report;
  }
  return std::nullopt;
}

std::size_t unfinishedReportLength(std::string_view bytes) {
  const std::size_t at = bytes.rfind('\x1b');
  if (at == std::string_view::npos) return 0;
  const std::string_view tail = bytes.substr(at + 1);
  if (tail.empty()) return 1;
  if (tail[0] != '[') return 0;
  for (const char c : tail.substr(1))
    if (!isDigit(c) && c != ';') return 0;
  return bytes.size() - at;
}

Charset charsetFromReport(const CursorReport& report) {
  return report.column == 2 ? Charset::utf8 : Charset::cp437;
}

void appendUtf8ForCaller(std::string_view cp437, std::string& wire) {
  // Runs of passed bytes are copied at once: most of a screen is ASCII and
  // escape sequences.
  std::size_t run = 0;
  for (std::size_t i = 0; i < cp437.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(cp437[i]);
    if (kPassed[byte]) continue;
    wire.append(cp437.substr(run, i - run));
    wire.append(byte == 0x0C ? kClearScreen : cp437ToUtf8(byte));
    run = i + 1;
  }
  wire.append(cp437.substr(run));
}

void Utf8KeyReader::feed(char byte, std::string& cp437) {
  const auto b = static_cast<std::uint8_t>(byte);
  if (wanted_ > 0 && (b & 0xC0) == 0x80) {
    code_ = (code_ << 6) | (b & 0x3F);
    ++length_;
    if (--wanted_ > 0) return;
    // Overlong forms and surrogates are no characters.
    const bool valid = (length_ == 2 && code_ >= 0x80) ||
                       (length_ == 3 && code_ >= 0x800 && (code_ < 0xD800 || code_ > 0xDFFF)) ||
                       (length_ == 4 && code_ >= 0x10000 && code_ <= 0x10FFFF);
    const auto known = valid ? cp437FromUnicode(code_) : std::nullopt;
    cp437 += known ? static_cast<char>(*known) : '?';
    return;
  }
  if (wanted_ > 0) cp437 += '?';  // a character cut short by a new one
  wanted_ = 0;
  if (b < 0x80) {
    cp437 += byte;
  } else if (b >= 0xC2 && b <= 0xF4) {
    wanted_ = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : 1;
    code_ = b & (b >= 0xF0 ? 0x07 : b >= 0xE0 ? 0x0F : 0x1F);
    length_ = 1;
  } else {
    cp437 += '?';  // a stray continuation byte or a lead byte UTF-8 never uses
  }
}

}  // namespace tav
