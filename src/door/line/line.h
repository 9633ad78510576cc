#pragma once
// The serial kit: the caller's line. One interface, four transports chosen at
// start-up (none, stdio, socket, tty). Carrier loss is reported by
// carrierLost(), never raised; end of input, a hang-up or a reset connection
// all count as carrier loss.

#include <memory>
#include <string_view>

namespace tav {

struct DoorContext;

class Line {
 public:
  virtual ~Line() = default;
  /// Bytes received and not yet read.
  virtual int bytesWaiting() = 0;
  /// The next received byte, 0-255; 0 when none waits.
  virtual int readByte() = 0;
  /// Queues bytes for the caller; they go out with the next flush().
  virtual void send(std::string_view bytes) = 0;
  /// Writes everything queued in one system call where the transport allows.
  virtual void flush() = 0;
  /// Discards every received byte not yet read.
  virtual void flushInput() = 0;
  /// True when the caller is gone.
  virtual bool carrierLost() = 0;
  /// Raises or drops DTR; dropping it hangs up where the transport can.
  virtual void setDtr(bool on) = 0;
  /// Hands the line back to the board.
  virtual void close() = 0;
  /// A descriptor to poll(2) for input, or -1.
  virtual int pollFd() const = 0;
  /// Told by a wait what its poll of pollFd() found: with no input the line
  /// need not look again at once; with input it looks at the next read.
  virtual void notePolled(bool inputWaits) { (void)inputWaits; }
  /// A short name for logs and the status line ("stdio", "socket", ...).
  virtual const char* transportName() const = 0;
};

/// Chooses and opens the transport for the context: the board's relay when
/// the context names one (whatever the drop file says); none for port "0";
/// socket or tty for a DOOR32.SYS comm type 2 or 1; tty when TAVREL_LINE
/// names a device; stdio otherwise. Returns nullptr for local play.
std::unique_ptr<Line> openLineFor(const DoorContext& context);

}  // namespace tav
