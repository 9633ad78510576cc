/*
 * Appends records to one byte string, with a flag for an open record deciding where commas go.
 */
#include "records/record_writer.h"

#include "text/stored_text.h"

namespace tav {

void RecordWriter::separate() {
  if (fieldInRecord_) bytes_ += ',';
  fieldInRecord_ = true;
}

RecordWriter& RecordWriter::text(std::string_view value) {
  separate();
  bytes_ += '"';
  bytes_ += storableText(value);
  bytes_ += '"';
  return *this;
}

RecordWriter& RecordWriter::integer(std::int32_t value) {
  separate();
  bytes_ += std::to_string(value);
  return *this;
}

RecordWriter& RecordWriter::endRecord() {
  bytes_ += "\r\n";
  fieldInRecord_ = false;
  return *this;
}

RecordWriter& RecordWriter::plainLine(std::string_view value) {
  // An open record is closed first, so the bare line never joins its last field; an empty value
  // still writes CR LF.
  if (fieldInRecord_) endRecord();
  for (char c : value)
    if (c != '\r' && c != '\n') bytes_ += c;
  return endRecord();
}

}  // namespace tav
