// The tty line on a pseudo-terminal: the test holds the master side, as a
// modem would.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "door/line/line_signals.h"
#include "door/line/transports.h"
#include "line_fds.h"

namespace tav {
namespace {

using testing::readBytes;
using testing::receive;
using testing::writeBytes;

class TtyLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    watchLineSignals();
    ASSERT_EQ(::openpty(&modem_, &device_, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(::tcgetattr(device_, &before_), 0);
  }
  void TearDown() override {
    line_.reset();
    for (int fd : {modem_, device_})
      if (fd >= 0) ::close(fd);
  }
  void openOnDevice() { line_ = openTtyLine(device_, false); }
  void hangUpModem() {
    ::close(modem_);
    modem_ = -1;
  }

  int modem_ = -1, device_ = -1;
  termios before_{};
  std::unique_ptr<Line> line_;
};

// Raw both ways: no CR/LF translation, no signal characters, no echo.
TEST_F(TtyLineTest, BytesPassUntranslated) {
  openOnDevice();
  const std::string typed = "\r\n\x03\x1a\x1c\x7f\x11\x13";
  writeBytes(modem_, typed);
  EXPECT_EQ(receive(*line_, typed.size()), typed);
  line_->send("a\nb\r\n\x7f");
  line_->flush();
  EXPECT_EQ(readBytes(modem_, 6), "a\nb\r\n\x7f") << "and nothing echoed before it";
}

TEST_F(TtyLineTest, CallerBytesArriveAsBytes) {
  openOnDevice();
  for (std::string_view bytes : testing::kSysopLookalikes) {
    SCOPED_TRACE(::testing::PrintToString(std::string(bytes)));
    writeBytes(modem_, bytes);
    EXPECT_EQ(receive(*line_, bytes.size()), bytes);
  }
}

TEST_F(TtyLineTest, CloseGivesTheDeviceBackAsFound) {
  openOnDevice();
  termios during{};
  ASSERT_EQ(::tcgetattr(device_, &during), 0);
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u);
  line_->close();
  termios after{};
  ASSERT_EQ(::tcgetattr(device_, &after), 0);
  EXPECT_EQ(after.c_lflag, before_.c_lflag);
  EXPECT_EQ(after.c_iflag, before_.c_iflag);
  EXPECT_EQ(after.c_oflag, before_.c_oflag);
}

TEST_F(TtyLineTest, ModemHangUpIsCarrierLoss) {
  openOnDevice();
  EXPECT_FALSE(line_->carrierLost());
  hangUpModem();
  EXPECT_TRUE(line_->carrierLost());
  EXPECT_EQ(line_->pollFd(), -1);
}

// A pty has no DTR to drop: the door hangs up by closing the device it
// opened, which the far side sees as a hang-up.
TEST_F(TtyLineTest, HangUpWithoutModemLinesClosesTheDevice) {
  line_ = openTtyDevice(::ttyname(device_));
  ::close(device_);
  device_ = -1;
  line_->setDtr(false);
  line_->setDtr(true);
  EXPECT_TRUE(line_->carrierLost());
  pollfd p{modem_, POLLIN, 0};
  ASSERT_GT(::poll(&p, 1, 2000), 0);
  EXPECT_TRUE(p.revents & POLLHUP);
}

TEST(TtyLineOpen, RefusesWhatIsNoSerialDevice) {
  EXPECT_THROW(openTtyDevice("/nonexistent/ttyS9"), std::runtime_error);
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  EXPECT_THROW(openTtyLine(pipeFds[0], false), std::runtime_error);
  ::close(pipeFds[0]);
  ::close(pipeFds[1]);
}

}  // namespace
}  // namespace tav
