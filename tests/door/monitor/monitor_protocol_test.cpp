// The node socket's messages: frames cut from a stream however it arrives,
// screen deltas that rebuild the node's screen exactly, and bodies from a
// broken or hostile peer refused without harm.

#include "door/monitor/monitor_protocol.h"

#include <gtest/gtest.h>

#include <string>

namespace tav::monitor {
namespace {

// Checks the encoders and decoders directly, with no socket between them. What is encoded is
// decoded again and compared with the original, while bodies written out by hand show what a
// decoder must refuse. A screen delta is judged by applying it to a copy of the last screen, which
// must then equal the next one. Test screens start from a default Screen with a few cells set by
// index, counted from 0 to 1999.
Screen screenWith(std::initializer_list<std::pair<int, Cell>> cells, int row = 1, int column = 1) {
  Screen screen;
  for (const auto& [index, cell] : cells) screen.cells[static_cast<std::size_t>(index)] = cell;
  screen.cursorRow = row;
  screen.cursorColumn = column;
  return screen;
}

TEST(ScreenDelta, RebuildsTheNextScreenFromTheLast) {
  Screen full;
  // Both values wrap at 256, so cell 300 gets 44 and 52. Their different steps make a shifted
  // cell, or a character swapped with its attribute, show up.
  for (std::size_t i = 0; i < full.cells.size(); ++i)
    full.cells[i] = Cell{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 7)};
  // A run costs four bytes of header and two for each cell. Sending the two unchanged cells
  // between 10 and 13 costs no more than a second header; the three between 10 and 14 would cost
  // two bytes more.
  struct Case {
    const char* reason;
    Screen last, next;
  };
  const Case cases[] = {
      {"one cell", Screen{}, screenWith({{5, Cell{'A', 0x1E}}})},
      {"the cursor alone", Screen{}, screenWith({}, 24, 80)},
      {"the last cell of the screen", Screen{}, screenWith({{1999, Cell{'Z', 7}}})},
      {"changes two apart join one run", Screen{},
       screenWith({{10, Cell{'a', 7}}, {13, Cell{'b', 7}}})},
      {"changes three apart are two runs", Screen{},
       screenWith({{10, Cell{'a', 7}}, {14, Cell{'b', 7}}})},
      {"every cell", Screen{}, full},
      {"back from a full screen", full, Screen{}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    const std::string body = encodeScreenDelta(c.last, c.next);
    // The reader gives up on a frame with a longer body, so even a change of every cell has to
    // fit.
    EXPECT_LE(body.size(), kLongestBody);
    Screen rebuilt = c.last;
    ASSERT_TRUE(applyScreenDelta(rebuilt, body));
    EXPECT_EQ(rebuilt, c.next);
  }
  EXPECT_EQ(encodeScreenDelta(full, full), "") << "nothing changed, nothing sent";
  EXPECT_LT(encodeScreenDelta(Screen{}, screenWith({{5, Cell{'A', 7}}})).size(), 12u)
      << "a one-cell change is a few bytes, not a screen";
}

TEST(ScreenDelta, MalformedBodiesLeaveTheScreenAlone) {
  // The cursor at 3, 4 differs from the 1, 1 in the bad runs, so a cursor applied before its run
  // is refused would be noticed.
  const Screen before = screenWith({{0, Cell{'X', 7}}}, 3, 4);
  struct Case {
    const char* reason;
    // Lengths are given because a plain literal would end at the first NUL. A body is the cursor's
    // row and column, then runs of start and count, low byte first, and the cells. Start \xcf\x07
    // is 1999, so a count of 2 goes one past the end.
    std::string body;
  };
  const Case cases[] = {
      {"empty", ""},
      {"cursor row 0", std::string("\0\1", 2)},
      {"cursor column 81", std::string("\1\x51", 2)},
      {"a run header cut short", std::string("\1\1\0\0\1", 5)},
      {"a run past the last cell", std::string("\1\1\xcf\x07\2\0", 6) + "aaaa"},
      {"cells missing from the run", std::string("\1\1\0\0\3\0", 6) + "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    Screen screen = before;
    EXPECT_FALSE(applyScreenDelta(screen, c.body));
    EXPECT_EQ(screen, before);
  }
}

TEST(MessageReader, CutsFramesHoweverTheStreamArrives) {
  const std::string stream = encodeMessage(MessageType::kRole, kRoleSteer) +
                             encodeMessage(MessageType::kShell, "") +
                             encodeMessage(MessageType::kScreen, std::string(3000, 'x'));
  // Single bytes split even the headers, sevens let a piece straddle two frames, and the whole
  // stream brings three frames in one feed, which is why next is called until it has no more.
  for (std::size_t piece : {std::size_t{1}, std::size_t{7}, stream.size()}) {
    SCOPED_TRACE(piece);
    MessageReader reader;
    std::vector<Message> messages;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
      reader.feed(std::string_view(stream).substr(at, piece));
      while (auto message = reader.next()) messages.push_back(*message);
    }
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].type, MessageType::kRole);
    EXPECT_EQ(messages[0].body, kRoleSteer);
    EXPECT_EQ(messages[1].type, MessageType::kShell);
    EXPECT_EQ(messages[2].body.size(), 3000u);
  }
  MessageReader reader;
  reader.feed(encodeMessage(MessageType::kKey, std::string(kLongestBody + 1, 'k')));
  // An unfinished frame also gives no message; broken tells the two apart.
  EXPECT_FALSE(reader.next());
  EXPECT_TRUE(reader.broken()) << "a frame no peer would send ends the connection";
}

TEST(MessageBodies, KeysAndFactsSurviveTheTrip) {
  // The second key begins with a NUL, so it survives only if its length is kept.
  for (const LocalKey& key : {LocalKey{"a", false, 0}, LocalKey{std::string("\0D", 2), false, 0},
                              LocalKey{"=", true, 131}}) {
    SCOPED_TRACE(key.key);
    const auto back = decodeKey(encodeKey(key));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->key, key.key);
    EXPECT_EQ(back->alt, key.alt);
    EXPECT_EQ(back->scanCode, key.scanCode);
  }
  EXPECT_FALSE(decodeKey(std::string("\0\0", 2))) << "no key at all";
  EXPECT_FALSE(decodeKey(std::string(40, 'x'))) << "longer than any key";

  NodeFacts facts{3, 4242, "Jane\nCaller", "Spring\rfield", "socket", 42, "level 2 game", 75, 1};
  const auto back = decodeFacts(encodeFacts(facts));
  ASSERT_TRUE(back);
  // Changed only after encoding: the LF and the CR must each come back as a blank.
  facts.callerName = "Jane Caller";  // a line end in a name cannot start a fact of its own
  facts.callerLocation = "Spring field";
  EXPECT_EQ(*back, facts);
  // This body also leaves out the caller and the line: a missing fact is accepted, a missing node
  // number is not.
  EXPECT_TRUE(decodeFacts("node=2\nfuture=thing\n")) << "names it does not know are skipped";
  EXPECT_FALSE(decodeFacts("name=Jane\n")) << "no node number";
}

}  // namespace
}  // namespace tav::monitor
