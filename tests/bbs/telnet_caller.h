#pragma once
// A caller of a real board: a telnet client that says it is an 80 x 25 ANSI
// terminal, answers the board's terminal queries and shows what arrives as
// a CP437 BBS terminal does.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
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

  // With TAV_BBS_TRACE=<file>, every byte each way is appended there, one
  // line a read or a write: milliseconds, the connection, < or >, the bytes
  // (printable ASCII as itself, the rest as \xHH).
  void trace(char way, std::string_view bytes) const {
    static FILE* const file = [] {
      const char* path = std::getenv("TAV_BBS_TRACE");
      return path ? std::fopen(path, "a") : nullptr;
    }();
    if (!file || bytes.empty()) return;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        SteadyClock::now().time_since_epoch());
    std::fprintf(file, "%lld %d %c ", static_cast<long long>(ms.count()), fd_, way);
    for (const char ch : bytes) {
      const auto c = static_cast<unsigned char>(ch);
      if (c >= 32 && c < 127 && c != '\\')
        std::fputc(c, file);
      else
        std::fprintf(file, "\\x%02x", c);
    }
    std::fputc('\n', file);
    std::fflush(file);
  }
  void sendRaw(std::string_view wire) {
    trace('>', wire);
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
    trace('<', std::string_view(chunk, static_cast<std::size_t>(n)));
    std::string data;
    for (ssize_t i = 0; i < n; ++i) step(static_cast<std::uint8_t>(chunk[i]), data);
    received_ += data;
    terminal_.feed(feed_(data));
    sendRaw(terminal_.takeReplies());
    return true;
  }

  // The client's side of option talk: it will say its type and size, lets
  // the board echo and suppress go-ahead, and refuses the rest. It answers
  // a request only when it changes an option's state: a board that
  // confirms every answer with its request again (WWIV does with
  // suppress-go-ahead) would otherwise keep the two talking for ever, and
  // the line would never fall quiet.
  void negotiate(std::uint8_t verb, std::uint8_t option) {
    const auto answer = [&](std::uint8_t reply) {
      sendRaw(std::string{static_cast<char>(kIac), static_cast<char>(reply),
                          static_cast<char>(option)});
    };
    switch (verb) {
      case kDo:
        if (mine_[option]) return;
        if (option != kTtype && option != kNaws && option != kSga) return answer(kWont);
        mine_[option] = true;
        answer(kWill);
        if (option == kNaws)
          sendRaw(std::string{static_cast<char>(kIac), static_cast<char>(kSb),
                              static_cast<char>(kNaws), 0, 80, 0, 25, static_cast<char>(kIac),
                              static_cast<char>(kSe)});
        return;
      case kDont:
        if (!mine_[option]) return;
        mine_[option] = false;
        return answer(kWont);
      case kWill:
        if (boards_[option]) return;
        if (option != kEcho && option != kSga) return answer(kDont);
        boards_[option] = true;
        return answer(kDo);
      case kWont:
        if (!boards_[option]) return;
        boards_[option] = false;
        return answer(kDont);
      default:
        return;
    }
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
  std::array<bool, 256> mine_{};    // the options this side has agreed to use
  std::array<bool, 256> boards_{};  // the options the board uses, agreed
  e2e::Terminal terminal_;
  e2e::BbsTerminalFeed feed_;
  std::string received_;
};

}  // namespace tav::bbs
