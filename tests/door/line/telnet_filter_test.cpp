// The telnet receive filter: what reaches the door as the caller's bytes and
// what the door answers, however the client's bytes are cut into reads.

#include "door/line/telnet_filter.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace tav {
namespace {

// Feeds telnet byte sequences to TelnetFilter and compares the two things it produces: the data
// for the door and the replies for the client. This helper builds strings from numbers, so a zero
// byte can stand anywhere without ending the string. The named constants and the kCases table are
// made with it, and the table is replayed at every split point because the filter has to carry its
// state from one read to the next. Other tests cover random input, a subnegotiation that never
// ends, and the output side.
std::string bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out += static_cast<char>(v);
  return out;
}

// Commands carry their own IAC while options are the bare byte, so DO + TTYPE is a whole
// three-byte request. These strings are initialised from top to bottom, so IAC must stay first and
// all of them above kCases.
const std::string IAC = bytes({255});
const std::string WILL = IAC + bytes({251}), WONT = IAC + bytes({252});
const std::string DO = IAC + bytes({253}), DONT = IAC + bytes({254});
const std::string SB = IAC + bytes({250}), SE = IAC + bytes({240});
const std::string BINARY = bytes({0}), ECHO_ = bytes({1}), SGA = bytes({3}), TTYPE = bytes({24}),
                  NAWS = bytes({31});

struct Case {
  const char* reason;
  std::string received;
  std::string data;
  std::string replies;
};

// In the row cut short by a new command, DO NAWS both ends the open subnegotiation and counts as a
// request: qq is dropped, WONT NAWS is the reply and d is data again.
const Case kCases[] = {
    {"plain text passes", "hello", "hello", ""},
    {"IAC IAC is one 0xFF data byte", "a" + IAC + IAC + "b",
     "a\xff"
     "b",
     ""},
    {"DO for what the door offered needs no answer", DO + ECHO_ + DO + SGA + "k", "k", ""},
    {"DO for anything else is refused", DO + TTYPE + "x", "x", WONT + TTYPE},
    {"WILL is refused except SGA", WILL + NAWS + WILL + SGA, "", DONT + NAWS + DO + SGA},
    {"refusals get no answer", WONT + ECHO_ + DONT + SGA, "", ""},
    {"the same request is answered once", DO + TTYPE + DO + TTYPE, "", WONT + TTYPE},
    {"BINARY is accepted both ways, as a BBS terminal offers it",
     WILL + BINARY + DO + BINARY + "\r" + bytes({0}), "\r", DO + BINARY + WILL + BINARY},
    {"BINARY asked for twice is answered once", DO + BINARY + DO + BINARY, "", WILL + BINARY},
    {"subnegotiation removed", "a" + SB + NAWS + bytes({0, 80, 0, 25}) + SE + "b", "ab", ""},
    {"IAC IAC inside a subnegotiation does not end it", SB + TTYPE + IAC + IAC + "zz" + SE + "c",
     "c", ""},
    {"subnegotiation cut short by a new command", SB + TTYPE + "qq" + DO + NAWS + "d", "d",
     WONT + NAWS},
    {"one-byte commands removed", "a" + IAC + bytes({241}) + IAC + bytes({249}) + "b", "ab", ""},
    {"CR NUL is one CR", "a\r" + bytes({0}) + "b", "a\rb", ""},
    {"CR LF is one CR", "a\r\nb", "a\rb", ""},
    {"CR CR LF is two CRs", "\r\r\n", "\r\r", ""},
    {"a NUL not after CR is data", bytes({0}) + ";", bytes({0}) + ";", ""},
    {"a LF not after CR is data", "\n", "\n", ""},
    {"ESC sequences are data", "\x1bx\x1b[21~", "\x1bx\x1b[21~", ""},
};

TEST(TelnetFilter, SplitsAnywhereGiveTheSameResult) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.reason);
    // The first and last cuts make one of the two reads empty, which must leave the result
    // unchanged.
    for (std::size_t cut = 0; cut <= c.received.size(); ++cut) {
      SCOPED_TRACE("cut at " + std::to_string(cut));
      // The filter remembers what it has answered, so a used one would hold back replies that the
      // next cut expects.
      TelnetFilter filter;
      std::string data, replies;
      filter.receive(std::string_view(c.received).substr(0, cut), data, replies);
      filter.receive(std::string_view(c.received).substr(cut), data, replies);
      EXPECT_EQ(data, c.data);
      EXPECT_EQ(replies, c.replies);
    }
    TelnetFilter filter;  // one byte per read
    std::string data, replies;
    for (char b : c.received) filter.receive(std::string_view(&b, 1), data, replies);
    EXPECT_EQ(data, c.data);
    EXPECT_EQ(replies, c.replies);
  }
}

// Whatever a client sends: the filter never invents bytes, and it answers
// at most once per request and option.
TEST(TelnetFilter, AnyBytesGiveBoundedOutput) {
  std::mt19937 random(11);
  const std::string alphabet =
      IAC + bytes({250, 251, 252, 253, 254, 240, 241, 0, 1, 3, 24}) + "\ra";
  TelnetFilter filter;
  std::size_t replyBytes = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string received, data, replies;
    // Counting down to zero inclusive gives 1 to 16 bytes a round.
    for (int n = random() % 16; n >= 0; --n) received += alphabet[random() % alphabet.size()];
    filter.receive(received, data, replies);
    ASSERT_LE(data.size(), received.size());
    replyBytes += replies.size();
  }
  // One filter lives through all rounds, so its memory of past answers keeps the total down: three
  // bytes a reply, for two kinds of request and 256 options, is 1536.
  EXPECT_LE(replyBytes, 3u * 512u);
}

TEST(TelnetFilter, EndlessSubnegotiationGivesTheKeysBack) {
  TelnetFilter filter;
  std::string data, replies;
  // No SE follows, so reaching the bound must end the subnegotiation by itself; the z bytes are
  // still dropped, and only the next read counts as typing.
  filter.receive(SB + TTYPE + std::string(TelnetFilter::kSubnegotiationBound, 'z'), data, replies);
  filter.receive("key", data, replies);
  EXPECT_EQ(data, "key");
}

TEST(TelnetFilter, OutputDoublesEveryIac) {
  std::string wire;
  // The literal is split because b is a hex digit and would be read as part of the escape before
  // it.
  TelnetFilter::escape(
      "a\xff\xff"
      "b",
      wire);
  EXPECT_EQ(wire,
            "a\xff\xff\xff\xff"
            "b");
}

TEST(TelnetFilter, GreetingOffersEchoAndSuppressGoAhead) {
  EXPECT_EQ(TelnetFilter::greeting(), WILL + ECHO_ + WILL + SGA);
}

}  // namespace
}  // namespace tav
