#include "records/record_writer.h"

namespace tav {
namespace {

// A stored string has no escape: a quote would end it early and a line end
// would split the record, so neither may reach the file.
std::string storable(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    if (c == '\r' || c == '\n') continue;
    out += c == '"' ? '\'' : c;
  }
  return out;
}

}  // namespace

void RecordWriter::separate() {
  if (fieldInRecord_) bytes_ += ',';
  fieldInRecord_ = true;
}

RecordWriter& RecordWriter::text(std::string_view value) {
  separate();
  bytes_ += '"';
  bytes_ += storable(value);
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
  if (fieldInRecord_) endRecord();
  for (char c : value)
    if (c != '\r' && c != '\n') bytes_ += c;
  return endRecord();
}

}  // namespace tav
