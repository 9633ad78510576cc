#pragma once
// FidoNet network addresses zone:net/node as the configuration files hold
// them, with an optional ".point" after the node.

#include <cstdint>
#include <string>
#include <string_view>

namespace tav {

struct NetworkAddress {
  std::int16_t zone = 0;
  std::int16_t net = 0;
  std::int16_t node = 0;
  std::int16_t point = 0;
};

/// Parses "zone:net/node" or "zone:net/node.point". Each number is the numeric value of its text
/// (leading digits, 0 when there are none). Throws Failure 5 "Illegal function
/// call" when the text has no ":" or no "/" after it, Failure 6 "Overflow"
/// when a number is outside -32768..32767.
NetworkAddress parseNetworkAddress(std::string_view text);
/// The same for an address read from the configuration file `file`, at
/// `record` (0: somewhere in the file): a failure names them.
NetworkAddress parseNetworkAddressIn(std::string_view text, std::string_view file,
                                     std::size_t record = 0);

/// "zone:net/node" in decimal without blanks (the point is not part of it:
/// the INTL line and the log name the node).
std::string addressText(const NetworkAddress& address);

}  // namespace tav
