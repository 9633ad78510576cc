#pragma once
// The quoted-text-record reader shared by every data file of the game and the
// league: fields come as a stream in which a line end counts as a comma.
// Leading blanks are skipped; a field that starts with a double quote runs to
// the closing quote (commas inside belong to it); any other field runs to the
// next comma or line end. Line ends may be CR LF or LF.
//
// A failure names its place, the file and the record: records are numbered
// by the line of the file they stand on, from 1, as a sysop mending the file
// in an editor counts them.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tav {

class RecordReader {
 public:
  /// Reads from bytes already in memory; `source` names the file they came
  /// from in the failures below (no place when empty).
  explicit RecordReader(std::string content, std::string source = {});
  /// Reads the file `name` (resolved case-insensitively); failures as readFile.
  static RecordReader fromFile(std::string_view name);

  /// Marks the start of a record of several fields: a field missing from it
  /// is reported at the record's first line, not past the file's end.
  void beginRecord();
  /// The next field as text. Past the end: Failure 62 "Input past end of
  /// file", placed at the record begun last, else at the line the field was
  /// looked for on.
  std::string readText();
  /// The next field as a 16-bit integer: the numeric value of its text (0 when
  /// it has no digits). Outside -32768..32767: Failure 6 "Overflow", placed at
  /// the field's line, its detail the text.
  std::int16_t readInteger();
  /// True when no field is left (only blanks and line ends remain).
  bool atEnd() const;

  /// The record (line) the field read last stands on; 1 before any.
  std::size_t recordOfLastField() const { return recordAt(fieldStart_); }
  /// The file the bytes came from, as given.
  const std::string& source() const { return source_; }

 private:
  void skipSeparator();  // a comma or one line end after a field
  void skipBlankLines();
  /// The line of the content at `pos`, from 1; at the end of a last line
  /// without its line end, the line after it (where a further field would be).
  std::size_t recordAt(std::size_t pos) const;
  [[noreturn]] void failPastEnd() const;
  std::string content_;
  std::string source_;
  std::size_t pos_ = 0;
  std::size_t fieldStart_ = 0;
  std::optional<std::size_t> recordStart_;
};

/// The numeric value of a text as the readers take it: leading blanks, an
/// optional sign, digits (a fraction rounds to the nearest); 0 when there are
/// no digits. Out of the 16-bit range: Failure 6, its detail the text.
std::int16_t parseInteger16(std::string_view text);

}  // namespace tav
