/*
 * Prints the title screens: each banner picks its indented title and command name, and showTitle
 * fixes the order and colours.
 */
#include "ibbs/banners.h"

#include <string>

#include "ibbs/console.h"
#include "tav_version.h"

namespace tav {

void showTitle(Console& console, std::string_view title, std::string_view name) {
  console.clearScreen();
  // The colour set with this empty line stays in force and also colours the title below.
  console.printLine(kYellow, "");
  console.printLine(title);
  console.printLine(kRed, kMakerLine);
  console.printLine(kWhite, name);
}

void showOutboundBanner(Console& console) {
  showTitle(console, std::string(25, ' ') + "TAVREL InterBBS Utility v" TAV_VERSION,
            std::string(36, ' ') + "OUTBOUND");
}

void showInboundBanner(Console& console) {
  showTitle(console, std::string(25, ' ') + "Tavrel InterBBS Utility v" TAV_VERSION,
            std::string(35, ' ') + "INBOUND");
  console.printLine(" ");
}

}  // namespace tav
