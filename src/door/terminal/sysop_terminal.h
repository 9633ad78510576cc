#pragma once
// The sysop's side: the keyboard and screen of the terminal the door was
// started from, when there is one. Keys come out as the door's key texts: one
// character, or NUL plus the BIOS scan code for F1 (";"), F2 ("<"), F10 ("D"),
// the cursor keys, Home, End and Del. Alt plus a key is the sysop key.

#include <string>

#include "door/screen/screen.h"

namespace tav {

struct LocalKey {
  std::string key;   // the key text; empty when no key
  bool alt = false;  // typed with Alt held (a sysop key)
  int scanCode = 0;  // BIOS scan code of an Alt key (19 R, 45 X, 35 H, 36 J, 130 -, 131 =, 46 C)
};

/// The BIOS scan codes of the sysop's Alt keys.
enum AltScan : int {
  kAltR = 19,
  kAltX = 45,
  kAltH = 35,
  kAltJ = 36,  // the sysop's shell
  kAltMinus = 130,
  kAltEquals = 131,
  kAltC = 46,
};

class SysopTerminal {
 public:
  virtual ~SysopTerminal() = default;
  /// True when a key waits.
  virtual bool keyWaiting() = 0;
  /// The next key without waiting; key empty when none.
  virtual LocalKey readKey() = 0;
  /// Shows the local screen (only what changed since the last call).
  virtual void present(const Screen& screen) = 0;
  /// Runs the command interpreter interactively on this terminal.
  virtual void runShell() = 0;
  /// Puts the terminal back as it was found.
  virtual void restore() = 0;
  /// A descriptor to poll(2) for keys, or -1.
  virtual int pollFd() const = 0;
  /// Told by a wait what its poll of pollFd() found (an interrupted poll
  /// counts as readable): a terminal may leave its descriptors alone until a
  /// wait says there is something to read.
  virtual void notePolled(bool readable) { (void)readable; }
};

/// What the door's last wait said of a terminal's descriptor, for a terminal
/// that reads it only when there may be something there. A readable wait
/// allows one look; quiet holds until the next wait, whose poll shows
/// whatever came meanwhile (level-triggered). Before any wait has said
/// anything, every look reads.
class WaitNotice {
 public:
  void note(bool readable) { said_ = readable ? Said::kReadable : Said::kQuiet; }
  /// True when a look for keys should read the descriptor now.
  bool lookNow() {
    if (said_ == Said::kQuiet) return false;
    if (said_ == Said::kReadable) said_ = Said::kQuiet;
    return true;
  }

 private:
  enum class Said : unsigned char { kNothing, kReadable, kQuiet };
  Said said_ = Said::kNothing;
};

}  // namespace tav
