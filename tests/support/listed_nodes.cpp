/*
 * Runs a program in a child process, reads its standard output through a pipe and picks the node
 * numbers out with a regular expression.
 */
#include "support/listed_nodes.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <regex>

namespace tav::testing {

std::set<int> listedNodes(const std::string& program, const std::string& doorDirectory) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(out[1], 1);
    if (::chdir(doorDirectory.c_str()) != 0) ::_exit(126);
    ::execl(program.c_str(), "tavrel", "--nodes", "--json", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  std::string json;
  char chunk[4096];
  for (ssize_t n; (n = ::read(out[0], chunk, sizeof chunk)) > 0;)
    json.append(chunk, static_cast<std::size_t>(n));
  ::close(out[0]);
  // Waiting comes after reading to the end, since a child blocked on a full pipe would never exit;
  // a failed fork's -1 would mean any child.
  if (pid > 0) ::waitpid(pid, nullptr, 0);
  std::set<int> nodes;
  const std::regex number("\"node\":([0-9]+)");
  for (auto it = std::sregex_iterator(json.begin(), json.end(), number);
       it != std::sregex_iterator(); ++it)
    nodes.insert(std::stoi((*it)[1]));
  return nodes;
}

}  // namespace tav::testing
