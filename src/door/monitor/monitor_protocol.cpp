// The node socket's frames and the bodies of its messages.

#include "door/monitor/monitor_protocol.h"

#include <limits>

#include "text/number_text.h"

namespace tav::monitor {

namespace {

// Puts the low byte first, so 300 goes out as 0x2C 0x01. Bits above the lowest 16 are lost, so
// cell indexes and run lengths must stay below 65536.
void appendU16(std::string& out, unsigned value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

// The caller must make sure that two bytes are there, as the view's index is not checked. Each
// byte passes through std::uint8_t because char may be signed: 0x80 would otherwise widen to a
// negative number and set the high bits.
unsigned readU16(std::string_view bytes, std::size_t at) {
  return static_cast<unsigned>(static_cast<std::uint8_t>(bytes[at])) |
         static_cast<unsigned>(static_cast<std::uint8_t>(bytes[at + 1])) << 8;
}

// A fact's value on one line: line ends would start a fact of their own.
std::string oneLine(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c == '\n' || c == '\r') c = ' ';
  return out;
}

// A fact's number: the whole value, a '-' allowed, nothing after it; a value
// the field cannot hold leaves it as it was.
template <typename Number>
bool parseNumber(std::string_view text, Number& value) {
  const auto limit = static_cast<std::uint64_t>(std::numeric_limits<Number>::max());
  const ScannedNumber n = scanNumber(text, {.sign = true, .limit = limit});
  // Zero digits covers an empty value and a lone '-'; an end short of the text's size means
  // something follows the number, as in "12x".
  if (n.digits == 0 || n.end != text.size() || n.overLimit) return false;
  value = static_cast<Number>(n.value());
  return true;
}

// The factors are widened to std::size_t before they are multiplied, which also keeps the
// comparisons with indexes unsigned.
constexpr std::size_t kCellCount = std::size_t{kScreenColumns} * std::size_t{kScreenRows};

}  // namespace

std::string encodeMessage(MessageType type, std::string_view body) {
  std::string frame;
  frame.reserve(kHeaderBytes + body.size());
  frame += static_cast<char>(type);
  // The size is not checked here: a body longer than kLongestBody still becomes a frame, but the
  // MessageReader that receives it breaks and yields no more messages.
  const auto length = static_cast<std::uint32_t>(body.size());
  for (int shift = 0; shift < 32; shift += 8) frame += static_cast<char>((length >> shift) & 0xFF);
  frame += body;
  return frame;
}

void MessageReader::feed(std::string_view bytes) {
  if (!broken_) pending_ += bytes;
}

std::optional<Message> MessageReader::next() {
  // One feed() can bring several frames or only part of one, so callers repeat next() until it
  // returns nothing.
  if (broken_ || pending_.size() < kHeaderBytes) return std::nullopt;
  std::uint32_t length = 0;
  for (std::size_t i = 0; i < 4; ++i)
    length |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(pending_[1 + i])) << (8 * i);
  // Checked as soon as the header is in, before waiting for the body, so a huge announced length
  // never makes pending_ grow towards it.
  if (length > kLongestBody) {
    broken_ = true;
    pending_.clear();
    return std::nullopt;
  }
  if (pending_.size() < kHeaderBytes + length) return std::nullopt;
  // The type byte is cast without a check, so a value outside MessageType reaches the caller, who
  // has to ignore it.
  Message message{static_cast<MessageType>(pending_[0]), pending_.substr(kHeaderBytes, length)};
  // Only this frame is removed; the bytes after it are the start of the next one.
  pending_.erase(0, kHeaderBytes + length);
  return message;
}

// Cursor row and column, then for each run of changed cells its first index
// and length (two bytes each) and its cells as character, attribute.
std::string encodeScreenDelta(const Screen& last, const Screen& next) {
  std::string out;
  std::size_t i = 0;
  while (i < kCellCount) {
    if (next.cells[i] == last.cells[i]) {
      ++i;
      continue;
    }
    // A run goes on over up to two equal cells: cheaper than a new header.
    std::size_t end = i + 1;
    // With cells 10 and 12 changed and 11 equal, one run of three takes 4 + 6 = 10 bytes, where
    // two runs would take 2 * (4 + 2) = 12. A third equal cell in a row ends the run.
    for (std::size_t gap = 0; end < kCellCount && gap <= 2; ++end) {
      gap = next.cells[end] == last.cells[end] ? gap + 1 : 0;
      if (gap > 2) break;
    }
    while (next.cells[end - 1] == last.cells[end - 1]) --end;
    appendU16(out, static_cast<unsigned>(i));
    appendU16(out, static_cast<unsigned>(end - i));
    for (std::size_t c = i; c < end; ++c) {
      out += static_cast<char>(next.cells[c].character);
      out += static_cast<char>(next.cells[c].attribute);
    }
    i = end;
  }
  // A cursor that moved over unchanged cells still needs a message, whose body is then just the
  // two cursor bytes.
  if (out.empty() && next.cursorRow == last.cursorRow && next.cursorColumn == last.cursorColumn)
    return {};
  std::string body;
  body += static_cast<char>(next.cursorRow);
  body += static_cast<char>(next.cursorColumn);
  return body + out;
}

bool applyScreenDelta(Screen& screen, std::string_view body) {
  if (body.size() < 2) return false;
  // The runs go into a copy, because a bad run may follow good ones and the caller's screen must
  // then stay untouched.
  Screen updated = screen;
  updated.cursorRow = static_cast<std::uint8_t>(body[0]);
  updated.cursorColumn = static_cast<std::uint8_t>(body[1]);
  // Cursor positions count from 1, unlike the cell indexes of the runs, which count from 0.
  if (updated.cursorRow < 1 || updated.cursorRow > kScreenRows || updated.cursorColumn < 1 ||
      updated.cursorColumn > kScreenColumns)
    return false;
  std::size_t at = 2;
  while (at < body.size()) {
    if (body.size() - at < 4) return false;
    const std::size_t first = readU16(body, at), count = readU16(body, at + 2);
    at += 4;
    // Both numbers come from 16 bits, so their sum cannot overflow. Since at never passes
    // body.size(), the subtraction cannot wrap either.
    if (first + count > kCellCount || body.size() - at < 2 * count) return false;
    for (std::size_t c = 0; c < count; ++c, at += 2)
      updated.cells[first + c] =
          Cell{static_cast<std::uint8_t>(body[at]), static_cast<std::uint8_t>(body[at + 1])};
  }
  screen = updated;
  return true;
}

// One byte for Alt, one for the scan code, then the key's text up to the end of the body. The
// text's length is not limited here, but decodeKey() refuses more than 16 bytes of it.
std::string encodeKey(const LocalKey& key) {
  std::string body;
  body += static_cast<char>(key.alt ? 1 : 0);
  body += static_cast<char>(static_cast<std::uint8_t>(key.scanCode));
  return body + key.key;
}

std::optional<LocalKey> decodeKey(std::string_view body) {
  if (body.size() < 2 || body.size() > 2 + 16) return std::nullopt;
  LocalKey key;
  key.alt = body[0] != 0;
  key.scanCode = static_cast<std::uint8_t>(body[1]);
  key.key = std::string(body.substr(2));
  // An Alt key may come with its scan code alone; a plain key without text is refused.
  if (key.key.empty() && !key.alt) return std::nullopt;
  return key;
}

std::string encodeFacts(const NodeFacts& facts) {
  std::string body;
  const auto put = [&body](std::string_view name, std::string_view value) {
    body.append(name).append("=").append(oneLine(value)).append("\n");
  };
  put("node", std::to_string(facts.node));
  put("pid", std::to_string(facts.pid));
  put("name", facts.callerName);
  put("location", facts.callerLocation);
  put("line", facts.line);
  put("minutes", std::to_string(facts.minutesLeft));
  put("where", facts.activity);
  put("idle", std::to_string(facts.idleSeconds));
  put("watchers", std::to_string(facts.watchers));
  return body;
}

std::optional<NodeFacts> decodeFacts(std::string_view body) {
  NodeFacts facts;
  bool haveNode = false;
  while (!body.empty()) {
    const auto end = body.find('\n');
    // Without a final line end, end is npos and the whole rest is taken as the last line.
    const std::string_view line = body.substr(0, end);
    body = end == std::string_view::npos ? std::string_view{} : body.substr(end + 1);
    // Splits at the first '=', so a value may hold more of them: "name=a=b" gives the value "a=b".
    const auto equals = line.find('=');
    if (equals == std::string_view::npos) continue;
    const std::string_view name = line.substr(0, equals), value = line.substr(equals + 1);
    // When a name is repeated the last line counts, and for the node also decides haveNode:
    // "node=3" followed by "node=x" yields nothing. Other numbers that fail to parse just keep
    // their earlier value.
    if (name == "node") haveNode = parseNumber(value, facts.node);
    if (name == "pid") parseNumber(value, facts.pid);
    if (name == "name") facts.callerName = value;
    if (name == "location") facts.callerLocation = value;
    if (name == "line") facts.line = value;
    if (name == "minutes") parseNumber(value, facts.minutesLeft);
    if (name == "where") facts.activity = value;
    if (name == "idle") parseNumber(value, facts.idleSeconds);
    if (name == "watchers") parseNumber(value, facts.watchers);
  }
  if (!haveNode) return std::nullopt;
  return facts;
}

std::string nodesFolder(std::string_view doorDirectory) {
  return std::string(doorDirectory) + "nodes/";
}

std::string nodeSocketPath(std::string_view folder, int node) {
  return std::string(folder) + std::to_string(node);
}

}  // namespace tav::monitor
