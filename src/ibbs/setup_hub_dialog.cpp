/*
 * Runs the menu through which a hub's sysop keeps the table of downlinks. Each turn shows the
 * menu, maps the answer to a function through kMenu and runs it. No table is held in memory
 * between turns: the functions read the file afresh, and adding or removing a system changes it at
 * once.
 */
#include <array>
#include <string>
#include <vector>

#include "ibbs/banners.h"
#include "ibbs/console.h"
#include "ibbs/dialog_input.h"
#include "ibbs/ibbs_config.h"
#include "ibbs/run_context.h"
#include "ibbs/setup_commands.h"
#include "platform/files.h"
#include "tav_version.h"

namespace tav {

namespace {

void showMenu(Console& console) {
  showTitle(console, std::string(26, ' ') + "TAVREL InterBBS Utility v" TAV_VERSION,
            std::string(31, ' ') + "InterBBS HUB Set-UP");
  console.printLine(kGrey, "");
  console.printLine(std::string(21, ' ') + "(V)iew List of Systems Hubbing From You");
  console.printLine(std::string(25, ' ') + "(A)dd a System to Hub From You.");
  console.printLine(std::string(31, ' ') + "(R)emove a System.");
  console.printLine(std::string(34, ' ') + "(E)xit Setup");
  console.printLine();
}

// Pads a row to the given column (counted from 1); text already past it is
// kept apart by one blank.
void padTo(std::string& row, std::size_t column) {
  // For column 12, a row of 5 blanks and a 3-character code (8 in all) grows to 11, so the next
  // text starts in column 12. A row of 11 or more gets one blank instead.
  if (row.size() + 1 < column) {
    row.resize(column - 1, ' ');
  } else {
    row += ' ';
  }
}

// A null `right` leaves the second half of the row off, as for the last of an odd number of
// systems.
std::string listRow(const Downlink& left, const Downlink* right) {
  std::string row(5, ' ');
  row += left.code;
  padTo(row, 12);
  row += left.bbsName;
  if (right != nullptr) {
    padTo(row, 45);
    row += right->code;
    padTo(row, 51);
    row += right->bbsName;
  }
  return row;
}

// Prints the systems two per row; false when there is no downlink table.
bool listSystems(RunContext& run) {
  Console& console = run.console;
  console.clearScreen();
  if (!fileExists(run.hubConfigFile)) {
    console.printLine();
    console.printLine(std::string(17, ' ') + "There are no systems configured as your nodes");
    console.pauseTicks(40);
    return false;
  }
  const std::vector<Downlink> systems = readDownlinks(run.hubConfigFile);
  for (std::size_t i = 0; i < systems.size(); i += 2) {
    // With 5 systems the last row starts at index 4 and has no right-hand neighbour, hence the
    // bounds test before the address is taken.
    console.printLine(listRow(systems[i], i + 1 < systems.size() ? &systems[i + 1] : nullptr));
  }
  // A table that exists but holds no systems also gives true, so the callers go on to their
  // prompts.
  return true;
}

void viewSystems(RunContext& run) {
  if (!listSystems(run)) return;
  run.console.printLine();
  run.console.setColour(kYellow);
  run.console.readAnswer(std::string(24, ' ') + "Press any key to continue");
}

void addSystem(RunContext& run) {
  Console& console = run.console;
  console.clearScreen();
  Downlink system;
  console.printLine();
  system.code = askField(console, "Assign a unique three digit code for this system. ");
  console.printLine();
  system.bbsName = askField(console, "What is the BBS Name? ");
  console.printLine();
  system.address =
      askField(console, "What is the network address of this system? ( ex. 1:205/333 ) ");
  console.printLine();
  system.packetStatus =
      askPacketStatus(console, "Packet status for this system. (N)ormal, (H)old, (C)rash      ");
  console.printLine();
  // The record is written only after the last question, so input ending midway leaves the table
  // unchanged.
  appendFile(run.hubConfigFile, downlinkRecord(system));
}

void removeSystem(RunContext& run) {
  if (!listSystems(run)) return;
  Console& console = run.console;
  console.printLine();
  console.setColour(kYellow);
  const std::string code =
      askField(console, "Enter the three digit code for the system to remove.  X to exit ");
  if (code == "x" || code == "X") return;
  std::string kept;
  // The table is rebuilt from its parsed records, leaving out every one whose code equals the
  // answer exactly. An unknown code therefore keeps all systems, and removing the last one writes
  // an empty table.
  for (const Downlink& system : readDownlinks(run.hubConfigFile)) {
    if (system.code != code) kept += downlinkRecord(system);
  }
  replaceFile(run.hubConfigFile, kept);
}

struct MenuItem {
  char key;
  void (*run)(RunContext&);
};

// A new entry here needs the array size raised and a line in showMenu, which prints its own text.
constexpr std::array<MenuItem, 3> kMenu = {{
    {'V', viewSystems},
    {'A', addSystem},
    {'R', removeSystem},
}};

// The function chosen by the answer; null ends the menu.
void (*chosen(const std::string& answer))(RunContext&) {
  // An empty or longer answer ends the menu just as E does; E has no entry of its own and falls
  // through to the null below.
  if (answer.size() != 1) return nullptr;
  for (const MenuItem& item : kMenu) {
    // The lower-case form is worked out from the key, so V also answers to v.
    if (answer[0] == item.key || answer[0] == item.key - 'A' + 'a') return item.run;
  }
  return nullptr;
}

}  // namespace

void runSetupHub(RunContext& run) {
  // The try encloses the whole loop, so input ending inside a menu function closes the menu too.
  // Other failures, such as those of the file calls, pass through to the caller.
  try {
    for (;;) {
      showMenu(run.console);
      const auto function = chosen(askField(run.console, "Your Choice "));
      if (function == nullptr) return;
      function(run);
    }
  } catch (const EndOfAnswers&) {
    sayEndOfAnswers(run.console);
  }
}

}  // namespace tav
