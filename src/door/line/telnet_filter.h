#pragma once
// The telnet side of a socket line: the door owns the connection, so the
// protocol's commands must never reach the game as keys, and a 0xFF byte the
// game sends must not read as a command to the client.

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

namespace tav {

namespace telnet {
inline constexpr std::uint8_t kSe = 240, kSb = 250, kWill = 251, kWont = 252, kDo = 253,
                              kDont = 254, kIac = 255;
inline constexpr std::uint8_t kOptionBinary = 0, kOptionEcho = 1, kOptionSga = 3;
}  // namespace telnet

class TelnetFilter {
 public:
  /// Longest subnegotiation kept track of; a longer one is taken as ended,
  /// so a broken client cannot swallow the caller's keys for good.
  static constexpr int kSubnegotiationBound = 1024;

  /// Takes bytes received from the client: the caller's data goes to `data`
  /// (commands removed, IAC IAC as one 0xFF, CR NUL and CR LF as one CR), the
  /// answers the door owes the client to `replies`. Sequences may be split
  /// across calls.
  void receive(std::string_view bytes, std::string& data, std::string& replies);
  /// Appends `bytes` to `wire` with every 0xFF doubled.
  static void escape(std::string_view bytes, std::string& wire);
  /// What the door sends at open: it echoes and needs no go-ahead, so the
  /// client turns its local echo off and sends each key at once.
  static std::string_view greeting();

 private:
  enum class State : std::uint8_t { kData, kIac, kVerb, kSub, kSubIac };
  void command(std::uint8_t byte);
  void negotiate(std::uint8_t verb, std::uint8_t option, std::string& replies);
  void dataByte(std::uint8_t byte, std::string& data);

  State state_ = State::kData;
  std::uint8_t verb_ = 0;
  int subLength_ = 0;
  bool afterCr_ = false;
  std::bitset<512> answered_;  // one answer per verb and option: no loops
};

}  // namespace tav
