// The telnet receive state machine. The door only ever offers ECHO and SGA;
// it accepts BINARY both ways when the client proposes it (BBS terminals do,
// and a strict client would otherwise treat the door's bare CRs as telnet
// line ends); every other option the client proposes or asks for is refused
// once, and refusals are never answered, so two peers cannot negotiate in a
// loop.

#include "door/line/telnet_filter.h"

namespace tav {

using namespace telnet;

namespace {

void append(std::string& out, std::uint8_t verb, std::uint8_t option) {
  out += static_cast<char>(kIac);
  out += static_cast<char>(verb);
  out += static_cast<char>(option);
}

bool offeredByDoor(std::uint8_t option) { return option == kOptionEcho || option == kOptionSga; }

// Options the client may turn on for what it sends: the door needs no
// go-ahead and takes any byte, 8 bits wide.
bool acceptedFromClient(std::uint8_t option) {
  return option == kOptionSga || option == kOptionBinary;
}

}  // namespace

std::string_view TelnetFilter::greeting() {
  static constexpr char kGreeting[] = {
      static_cast<char>(kIac), static_cast<char>(kWill), static_cast<char>(kOptionEcho),
      static_cast<char>(kIac), static_cast<char>(kWill), static_cast<char>(kOptionSga)};
  return {kGreeting, sizeof kGreeting};
}

void TelnetFilter::escape(std::string_view bytes, std::string& wire) {
  for (char c : bytes) {
    wire += c;
    if (static_cast<std::uint8_t>(c) == kIac) wire += c;
  }
}

void TelnetFilter::dataByte(std::uint8_t byte, std::string& data) {
  const bool pairedWithCr = afterCr_ && (byte == 0 || byte == '\n');
  afterCr_ = byte == '\r';
  if (!pairedWithCr) data += static_cast<char>(byte);
}

// After IAC: the verbs take an option byte, SB opens a subnegotiation, the
// rest (NOP, GA, AYT, ...) mean nothing to a door.
void TelnetFilter::command(std::uint8_t byte) {
  if (byte >= kWill && byte <= kDont) {
    verb_ = byte;
    state_ = State::kVerb;
  } else if (byte == kSb) {
    subLength_ = 0;
    state_ = State::kSub;
  } else {
    state_ = State::kData;
  }
}

void TelnetFilter::negotiate(std::uint8_t verb, std::uint8_t option, std::string& replies) {
  std::uint8_t answer = 0;
  if (verb == kDo && option == kOptionBinary) answer = kWill;
  if (verb == kDo && !offeredByDoor(option) && option != kOptionBinary) answer = kWont;
  if (verb == kWill) answer = acceptedFromClient(option) ? kDo : kDont;
  if (answer == 0) return;
  const std::size_t slot = (verb == kDo ? std::size_t{0} : std::size_t{256}) + option;
  if (answered_[slot]) return;
  answered_[slot] = true;
  append(replies, answer, option);
}

void TelnetFilter::receive(std::string_view bytes, std::string& data, std::string& replies) {
  for (char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    switch (state_) {
      case State::kData:
        if (byte == kIac)
          state_ = State::kIac;
        else
          dataByte(byte, data);
        break;
      case State::kIac:
        if (byte == kIac) {
          state_ = State::kData;
          dataByte(byte, data);
        } else {
          command(byte);
        }
        break;
      case State::kVerb:
        negotiate(verb_, byte, replies);
        state_ = State::kData;
        break;
      case State::kSub:
        if (byte == kIac)
          state_ = State::kSubIac;
        else if (++subLength_ > kSubnegotiationBound)
          state_ = State::kData;
        break;
      case State::kSubIac:
        // IAC SE ends it, IAC IAC is a data byte inside it; anything else
        // means the client never closed it: read it as a new command.
        if (byte == kSe)
          state_ = State::kData;
        else if (byte == kIac)
          state_ = ++subLength_ > kSubnegotiationBound ? State::kData : State::kSub;
        else
          command(byte);
        break;
    }
  }
}

}  // namespace tav
