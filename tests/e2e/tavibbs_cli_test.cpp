// Runs the built tavibbs as a sysop or an event script does: started through a
// link in a board directory, answers piped in, output captured.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

class TavibbsCli : public ::testing::Test {
 protected:
  TavibbsCli() {
    char pattern[] = "/tmp/tavibbs-cli-XXXXXX";
    dir_ = mkdtemp(pattern);
    fs::create_symlink(TAV_BINARY_DIR "/tavibbs", dir_ / "tavibbs");
  }
  ~TavibbsCli() override { fs::remove_all(dir_); }

  // Runs "<dir>/tavibbs <args>" from another directory with `answers` on
  // standard input; returns the exit status and keeps the output.
  int run(const std::string& args, const std::string& answers = {}) {
    write("answers.txt", answers);
    const std::string command = "cd / && '" + (dir_ / "tavibbs").string() + "' " + args + " < '" +
                                (dir_ / "answers.txt").string() + "' > '" +
                                (dir_ / "output.txt").string() + "' 2>&1";
    const int status = std::system(command.c_str());
    output = read("output.txt");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) {
    std::ifstream file(dir_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }
  bool exists(const std::string& name) { return fs::exists(dir_ / name); }

  fs::path dir_;
  std::string output;
};

TEST_F(TavibbsCli, SetupFromPipedAnswers) {
  EXPECT_EQ(run("setup", "TAVREL002\n1:3750/42\nTAVREL001\n1:205/333\nn\n/bbs/net\n/bbs/in\n"
                         "riverton\noh\nn\ny\n"),
            0);
  EXPECT_EQ(read("ibbs.cfg"),
            "TAVREL002\r\n1:3750/42\r\nTAVREL001\r\n1:205/333\r\nANORM\r\n/bbs/net\r\n/bbs/in\r\n"
            "Riverton OH\r\nN\r\n");
  EXPECT_TRUE(fs::is_directory(dir_ / "ibbs"));
  EXPECT_EQ(output.find('\x1b'), std::string::npos) << "no escapes when output is not a terminal";
  EXPECT_NE(output.find("InterBBS Set-UP"), std::string::npos);
}

TEST_F(TavibbsCli, SetupStopsAtEndOfInput) {
  EXPECT_EQ(run("SETUP", "TAVREL002\n"), 0);
  EXPECT_FALSE(exists("ibbs.cfg"));
  EXPECT_NE(output.find("End of input"), std::string::npos);
}

TEST_F(TavibbsCli, SetupHubAddsAndViews) {
  EXPECT_EQ(run("SETUPHUB", "a\n003\nThird Board\n1:205/3\nh\nv\n\ne\n"), 0);
  EXPECT_EQ(read("ibbshub.cfg"), "\"003\",\"1:205/3\",\"Third Board\",\"AHOLD\"\r\n");
  EXPECT_NE(output.find("     003   Third Board\n"), std::string::npos);
}

TEST_F(TavibbsCli, FilesLieInTheProgramDirectory) {
  write("IBBS.CFG", "TAVREL002\r\n1:3750/42\r\nTAVREL001\r\n1:205/333\r\nAHOLD\r\nnet\r\nin\r\n"
                    "Riverton OH\r\nY\r\n");
  write("tavrel.cfg", "\"The Tower\"\r\n\"a\"\r\n\"b\"\r\n1\r\n2\r\n3\r\n\"3\"\r\n");
  EXPECT_EQ(run("xx"), 0);
  EXPECT_NE(output.find("Sample usage:      TAVIBBS SETUP"), std::string::npos);
  const std::string record = read("lstibbs.dat");
  ASSERT_EQ(record.size(), 4u) << "found beside the link, whatever the case of the names";
  EXPECT_EQ(record.substr(2), std::string("\x01\x00", 2));
}

TEST_F(TavibbsCli, FailureIsLoggedAndExitIsZero) {
  write("ibbs.cfg", "TAVREL002\r\n1:3750\r\nTAVREL001\r\n1:205/333\r\nAHOLD\r\nnet\r\nin\r\n"
                    "Riverton OH\r\nY\r\n");
  write("TAVREL.cfg", "\"The Tower\"\r\n\"a\"\r\n\"b\"\r\n1\r\n2\r\n3\r\n\"3\"\r\n");
  EXPECT_EQ(run("OUTBOUND"), 0);
  const std::string log = read("ravavaz.log");
  ASSERT_EQ(log.substr(0, 76), std::string(74, '-') + "\r\n");
  EXPECT_NE(log.find(" Illegal function call LOC:  2\r\n          Node ID:  File Accessed: \r\n"),
            std::string::npos)
      << log;
  EXPECT_NE(output.find("ERROR"), std::string::npos);
}

TEST_F(TavibbsCli, MissingConfigurationIsSaid) {
  EXPECT_EQ(run("INBOUND"), 0);
  EXPECT_NE(output.find("No InterBBS Configuration File Found. Run TAVIBBS SETUP."), std::string::npos);
  EXPECT_FALSE(exists("lstibbs.dat"));
  EXPECT_FALSE(exists("ravavaz.log"));
}

}  // namespace
