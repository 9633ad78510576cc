// libFuzzer target for the record reader: any bytes must give fields or a
// Failure, never a crash or a read outside the content.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/failure.h"
#include "records/record_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tav::RecordReader reader(std::string(reinterpret_cast<const char*>(data), size));
  try {
    for (int i = 0; !reader.atEnd(); ++i) {
      if (i % 3 == 0)
        reader.readInteger();
      else if (i % 7 == 0)
        reader.beginRecord();
      else
        reader.readText();
    }
  } catch (const tav::Failure&) {
  }
  return 0;
}
