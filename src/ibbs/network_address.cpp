/*
 * Converts address text to 16-bit numbers and back; a bad address leaves as an exception, to which
 * the second parser adds the file and record.
 */
#include "ibbs/network_address.h"

#include "platform/failure.h"
#include "records/record_reader.h"

namespace tav {

NetworkAddress parseNetworkAddress(std::string_view text) {
  const auto colon = text.find(':');
  // Without a colon the npos is passed on, so the single test below rejects both a missing ":" and
  // a missing "/" after it.
  const auto slash = colon == std::string_view::npos ? colon : text.find('/', colon + 1);
  if (slash == std::string_view::npos) {
    throw Failure(kIllegalFunctionCall, "network address \"" + std::string(text) + "\"");
  }
  NetworkAddress address;
  address.zone = parseInteger16(text.substr(0, colon));
  address.net = parseInteger16(text.substr(colon + 1, slash - colon - 1));
  const auto dot = text.find('.', slash + 1);
  // 1:3750/42.7 gives node 42 and point 7; without a dot the npos length takes the rest of the
  // text and the point stays 0.
  address.node =
      parseInteger16(text.substr(slash + 1, dot == std::string_view::npos ? dot : dot - slash - 1));
  if (dot != std::string_view::npos) address.point = parseInteger16(text.substr(dot + 1));
  return address;
}

NetworkAddress parseNetworkAddressIn(std::string_view text, std::string_view file,
                                     std::size_t record) {
  try {
    return parseNetworkAddress(text);
  } catch (const Failure& failure) {
    throw failure.in(file, record);
  }
}

std::string addressText(const NetworkAddress& address) {
  return std::to_string(address.zone) + ":" + std::to_string(address.net) + "/" +
         std::to_string(address.node);
}

}  // namespace tav
