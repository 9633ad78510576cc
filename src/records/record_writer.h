#pragma once
// The quoted-text-record writer: strings in double quotes, integers in decimal,
// fields separated by commas, each record ending in CR LF.

#include <cstdint>
#include <string>
#include <string_view>

namespace tav {

class RecordWriter {
 public:
  /// Adds a string field. A double quote or line end inside cannot be stored;
  /// the writer replaces a double quote by an apostrophe and drops CR and LF.
  RecordWriter& text(std::string_view value);
  /// Adds an integer field.
  RecordWriter& integer(std::int32_t value);
  /// Ends the record with CR LF.
  RecordWriter& endRecord();
  /// Adds a bare line (one unquoted value) ending in CR LF.
  RecordWriter& plainLine(std::string_view value);

  const std::string& bytes() const { return bytes_; }

 private:
  void separate();
  std::string bytes_;
  bool fieldInRecord_ = false;
};

}  // namespace tav
