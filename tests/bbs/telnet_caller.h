#pragma once
// A caller of a real board: a telnet client that says it is an 80 x 25 ANSI
// terminal, answers the board's terminal queries and shows what arrives as
// a CP437 BBS terminal does.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "e2e/game_call.h"

namespace tav::bbs {

using e2e::SteadyClock;

class TelnetCaller {
 public:
  /// Connects to the board on 127.0.0.1:`port`; connected() tells whether it
  /// answered.
  explicit TelnetCaller(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~TelnetCaller() { hangUp(); }
  TelnetCaller(const TelnetCaller&) = delete;
  TelnetCaller& operator=(const TelnetCaller&) = delete;

  bool connected() const { return fd_ >= 0; }
  const e2e::Terminal& terminal() const { return terminal_; }
  /// Every data byte received since the last clearReceived(), telnet removed.
  const std::string& received() const { return received_; }
  void clearReceived() { received_.clear(); }

  /// Types as the caller: a CR goes as telnet's CR NUL.
  void type(std::string_view keys) {
    std::string wire;
    for (const char ch : keys) {
      wire += ch;
      if (ch == '\r') wire += '\0';
      if (ch == '\xff') wire += '\xff';
    }
    sendRaw(wire);
  }

  /// Reads until the screen shows `text`; false after `wait`.
  bool waitFor(std::string_view text, SteadyClock::duration wait = e2e::kTextWait) {
    return pumpUntil([&] { return terminal_.shows(text); }, wait);
  }
  bool pumpUntil(const std::function<bool()>& done, SteadyClock::duration wait = e2e::kTextWait) {
    for (const auto end = SteadyClock::now() + wait; SteadyClock::now() < end;) {
      if (done()) return true;
      if (!pump(std::chrono::milliseconds(50)) && fd_ < 0) return done();
    }
    return done();
  }
  /// Reads until the board has sent nothing for a moment.
  void settle(std::chrono::milliseconds quiet = std::chrono::milliseconds(600)) {
    const auto end = SteadyClock::now() + e2e::kTextWait;
    while (SteadyClock::now() < end && pump(quiet)) {
    }
  }
  /// True once the board has closed the connection (read within `wait`).
  bool closedByBoard(SteadyClock::duration wait) {
    return pumpUntil([&] { return fd_ < 0; }, wait);
  }
  void hangUp() {
    if (fd_ < 0) return;
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    fd_ = -1;
  }

 private:
  enum class State { data, iac, option, sub, subIac };
  static constexpr std::uint8_t kIac = 255, kDont = 254, kDo = 253, kWont = 252, kWill = 251,
                                kSb = 250, kSe = 240;
  static constexpr std::uint8_t kEcho = 1, kSga = 3, kTtype = 24, kNaws = 31;

  void sendRaw(std::string_view wire) {
    if (fd_ >= 0) (void)!::send(fd_, wire.data(), wire.size(), MSG_NOSIGNAL);
  }

  bool pump(std::chrono::milliseconds slice) {
    if (fd_ < 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(slice.count())) <= 0) return false;
    char chunk[8192];
    const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) {
      ::close(fd_);
      fd_ = -1;
      return false;
    }
    std::string data;
    for (ssize_t i = 0; i < n; ++i) step(static_cast<std::uint8_t>(chunk[i]), data);
    received_ += data;
    terminal_.feed(feed_(data));
    sendRaw(terminal_.takeReplies());
    return true;
  }

  // The client's side of option talk: it will say its type and size, lets
  // the board echo and suppress go-ahead, and refuses the rest.
  void negotiate(std::uint8_t verb, std::uint8_t option) {
    std::string reply{static_cast<char>(kIac)};
    if (verb == kDo) {
      const bool will = option == kTtype || option == kNaws || option == kSga;
      reply += {static_cast<char>(will ? kWill : kWont), static_cast<char>(option)};
      if (option == kNaws)
        reply += std::string{
            static_cast<char>(kIac), static_cast<char>(kSb), static_cast<char>(kNaws), 0, 80, 0, 25,
            static_cast<char>(kIac), static_cast<char>(kSe)};
    } else if (verb == kWill) {
      const bool ok = option == kEcho || option == kSga;
      reply += {static_cast<char>(ok ? kDo : kDont), static_cast<char>(option)};
    } else {
      return;
    }
    sendRaw(reply);
  }

  void subnegotiation() {
    // TTYPE SEND: the type an ANSI-BBS terminal gives.
    if (sub_.size() >= 2 && static_cast<std::uint8_t>(sub_[0]) == kTtype && sub_[1] == 1)
      sendRaw(std::string{static_cast<char>(kIac), static_cast<char>(kSb),
                          static_cast<char>(kTtype), 0} +
              "ANSI" + std::string{static_cast<char>(kIac), static_cast<char>(kSe)});
  }

  void step(std::uint8_t b, std::string& out) {
    switch (state_) {
      case State::data:
        if (b == kIac)
          state_ = State::iac;
        else
          out += static_cast<char>(b);
        return;
      case State::iac:
        if (b == kIac) out += '\xff';
        verb_ = b;
        sub_.clear();
        state_ = b >= kWill && b <= kDont ? State::option : b == kSb ? State::sub : State::data;
        return;
      case State::option:
        negotiate(verb_, b);
        state_ = State::data;
        return;
      case State::sub:
        if (b == kIac)
          state_ = State::subIac;
        else
          sub_ += static_cast<char>(b);
        return;
      case State::subIac:
        if (b == kSe) {
          subnegotiation();
          state_ = State::data;
        } else {
          sub_ += static_cast<char>(b);
          state_ = State::sub;
        }
        return;
    }
  }

  int fd_ = -1;
  State state_ = State::data;
  std::uint8_t verb_ = 0;
  std::string sub_;
  e2e::Terminal terminal_;
  e2e::BbsTerminalFeed feed_;
  std::string received_;
};

}  // namespace tav::bbs
