#pragma once
// The character set of the caller's line. The door's screens are CP437; a
// caller on a UTF-8 terminal (xterm, PuTTY, GNOME Terminal, ...) gets every
// shown character as its Unicode character instead, and the keys such a
// terminal sends come back as CP437 bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tav {

/// What the sysop chose for the caller's line.
enum class Charset : std::uint8_t {
  cp437,      // the bytes as they are (BBS terminals)
  utf8,       // translated both ways
  automatic,  // asked of the caller's terminal at the start of the call
};

/// The character set named `name` ("cp437", "utf8" or "auto", in any case;
/// "utf-8" too); nothing for any other name.
std::optional<Charset> charsetNamed(std::string_view name);

/// The question that tells a UTF-8 terminal from the others: from column 1,
/// a character that is one column wide in UTF-8 and two (its two bytes as
/// characters) in CP437 or Latin-1, then a request for the cursor position.
inline constexpr std::string_view kCharsetProbe = "\r\xC3\xA9\x1b[6n";
/// What takes the probe's character off the screen again, on either kind.
inline constexpr std::string_view kCharsetProbeWipe = "\r  \r";

/// A cursor position report, ESC [ row ; column R, found in received bytes.
struct CursorReport {
  std::size_t at = 0, length = 0;
  int row = 0, column = 0;
};
/// The first whole cursor position report in `bytes`; nothing when none.
std::optional<CursorReport> findCursorReport(std::string_view bytes);
/// The length of the start of a report that `bytes` end with (ESC, ESC [,
/// ESC [ 12 ; 3, ...); 0 when they end otherwise.
std::size_t unfinishedReportLength(std::string_view bytes);
/// The character set a report to kCharsetProbe proves: UTF-8 only for the
/// cursor in column 2; anything else is a terminal taken as CP437.
Charset charsetFromReport(const CursorReport& report);

/// Appends what a UTF-8 terminal must get to show `cp437` as a BBS terminal
/// shows it: ESC, CR, LF, BS, BEL, TAB and NUL pass as they are (so every
/// escape sequence passes unchanged), a form feed becomes a clear screen with
/// the cursor home, every other byte becomes the UTF-8 form of its glyph.
void appendUtf8ForCaller(std::string_view cp437, std::string& wire);

/// Reads a UTF-8 terminal's keys as CP437, one byte at a time: ASCII as it
/// is, a character CP437 has as its byte, any other character (and bytes
/// that are no UTF-8) as "?". A character split across reads waits for the
/// rest.
class Utf8KeyReader {
 public:
  /// Takes one byte from the line; appends the CP437 byte it completes.
  void feed(char byte, std::string& cp437);
  /// Forgets a character half read.
  void reset() { wanted_ = 0; }

 private:
  char32_t code_ = 0;
  std::uint8_t wanted_ = 0;  // continuation bytes still due
  std::uint8_t length_ = 0;  // bytes of the character so far
};

}  // namespace tav
