// The one CP437 table: held against the C library's own converter where it
// has one, and the PC's glyphs for the control range.

#include "text/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace tav {
namespace {

TEST(Cp437Test, MatchesTheSystemCodePage) {
  iconv_t convert = iconv_open("UTF-8", "CP437");
  if (convert == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no CP437 converter";
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    char in = static_cast<char>(byte), out[8];
    char *from = &in, *to = out;
    size_t inLeft = 1, outLeft = sizeof out;
    ASSERT_NE(iconv(convert, &from, &inLeft, &to, &outLeft), static_cast<size_t>(-1));
    EXPECT_EQ(cp437ToUtf8(static_cast<std::uint8_t>(byte)), std::string(out, to)) << byte;
  }
  iconv_close(convert);
}

TEST(Cp437Test, ControlCodesShowThePcGlyphs) {
  struct Case {
    int byte;
    const char* want;
  } cases[] = {{0x00, " "}, {0x01, "\u263A"}, {0x0D, "\u266A"}, {0x1B, "\u2190"},
               {0x20, " "}, {0x41, "A"},      {0x7F, "\u2302"}};
  for (const Case& c : cases)
    EXPECT_EQ(cp437ToUtf8(static_cast<std::uint8_t>(c.byte)), c.want) << c.byte;
}

}  // namespace
}  // namespace tav
