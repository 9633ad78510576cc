#pragma once
// The quoted-text-record reader shared by every data file of the game and the
// league: fields come as a stream in which a line end counts as a comma.
// Leading blanks are skipped; a field that starts with a double quote runs to
// the closing quote (commas inside belong to it); any other field runs to the
// next comma or line end. Line ends may be CR LF or LF.

#include <cstdint>
#include <string>
#include <string_view>

namespace tav {

class RecordReader {
 public:
  /// Reads from bytes already in memory.
  explicit RecordReader(std::string content);
  /// Reads the file `name` (resolved case-insensitively); failures as readFile.
  static RecordReader fromFile(std::string_view name);

  /// The next field as text. Past the end: Failure 62 "Input past end of file".
  std::string readText();
  /// The next field as a 16-bit integer: the numeric value of its text (0 when
  /// it has no digits). Outside -32768..32767: Failure 6 "Overflow".
  std::int16_t readInteger();
  /// True when no field is left (only blanks and line ends remain).
  bool atEnd() const;
  /// Skips the rest of the current line (a LINE INPUT of it); returns its text.
  std::string readLine();

 private:
  void skipSeparator();  // a comma or one line end after a field
  std::string content_;
  std::size_t pos_ = 0;
};

/// The numeric value of a text as the readers take it: leading blanks, an
/// optional sign, digits (a fraction rounds to the nearest); 0 when there are
/// no digits. Out of the 16-bit range: Failure 6.
std::int16_t parseInteger16(std::string_view text);

}  // namespace tav
