#pragma once
// What the stdio, socket and tty lines share: a bounded receive buffer
// filled without blocking, a bounded send queue written in as few system
// calls as the descriptor takes, and one notion of a caller who is gone.

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include "door/line/line.h"

namespace tav {

/// True when `fd` is an open socket.
bool isSocket(int fd);

class FdLine : public Line {
 public:
  /// Received bytes kept before the door reads them; the kernel holds the rest.
  static constexpr std::size_t kInputBound = 4096;
  /// Queued output beyond which send() flushes at once.
  static constexpr std::size_t kQueueBound = 64 * 1024;
  /// How long a flush waits for a caller who takes no bytes before the line
  /// counts as dead.
  static constexpr int kWriteStallMs = 20000;

  /// `stallMs`: how long a flush waits for a caller who takes no bytes.
  FdLine(int inFd, int outFd, int stallMs = kWriteStallMs);
  ~FdLine() override;
  FdLine(const FdLine&) = delete;
  FdLine& operator=(const FdLine&) = delete;

  int bytesWaiting() override;
  int readByte() override;
  void send(std::string_view bytes) override;
  void flush() override;
  void flushInput() override;
  bool carrierLost() override;
  void close() override;
  int pollFd() const override;
  void notePolled(bool inputWaits) override;

 protected:
  /// Turns bytes read from the descriptor into the caller's bytes.
  virtual void decode(std::string_view raw, std::string& data) { data.append(raw); }
  /// Turns the door's bytes into what goes on the wire.
  virtual void encode(std::string_view bytes, std::string& wire) { wire.append(bytes); }
  virtual ssize_t readSome(char* buffer, std::size_t size);
  /// True when readSome returns at once whether or not bytes wait (a
  /// socket read with MSG_DONTWAIT): no poll is needed before it.
  virtual bool readsWithoutWaiting() const { return false; }
  /// False when every look must go to the descriptor: a serial device
  /// without modem lines shows its hang-up only to a read.
  virtual bool remembersQuiet() const { return true; }
  virtual ssize_t writeSome(const char* bytes, std::size_t size);
  /// False when the transport sees the carrier down (the tty's DCD).
  virtual bool modemCarrier() { return true; }
  /// Gives the descriptors back; called once, by close() or a hang-up.
  virtual void release();

  /// Queues bytes as they are, past encode() (telnet answers).
  void queueRaw(std::string_view wire) { queue_.append(wire); }
  /// The caller is gone: nothing more is read or written.
  void markLost();
  /// Flushes, gives the descriptors back and marks the line lost.
  void hangUpByClosing();
  int inFd() const { return in_; }
  int outFd() const { return out_; }
  int stallMs() const { return stallMs_; }

 private:
  void pull();
  void compact();
  /// On a socket: ends the line when what the kernel still holds for the
  /// caller has not shrunk for the stall time.
  void watchUnsent();
  /// Reads what the descriptor has now; false when there is no more.
  bool readOnce();
  std::size_t buffered() const { return input_.size() - readPos_; }

  int in_, out_;
  int stallMs_;
  std::string input_;
  std::size_t readPos_ = 0;
  std::string queue_;
  bool eof_ = false;
  bool lost_ = false;
  bool released_ = false;
  // A socket takes bytes long after its caller stopped reading (the send
  // buffer grows to megabytes): its own queue says whether anybody takes
  // them.
  bool socket_ = false;
  long unsent_ = 0;               // what the kernel held at the last look
  std::size_t writtenSince_ = 0;  // bytes written since that look
  std::chrono::steady_clock::time_point lastProgress_{}, lastLook_{};
  // When a look at the descriptor last found no input: a look again within
  // the same moment (one pass of the door's loop) would find none either.
  std::chrono::steady_clock::time_point quietAt_{};
};

}  // namespace tav
