/*
 * Sends commands through a named pipe and makes each one synchronous: the sender counts
 * acknowledgements in the client's output file and waits until they match the number sent.
 */
#include "CommandFifo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "Files.h"
#include "Wait.h"

namespace e2e {

namespace {

int Count(const std::string& text, const std::string& line) {
  int n = 0;
  for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
    ++n;
  }
  return n;
}

}  // namespace

int OpenCommandFifo(const std::string& path, uid_t user) {
  if (mkfifo(path.c_str(), 0600) != 0 || chown(path.c_str(), user, user) != 0) {
    throw std::runtime_error("mkfifo " + path + ": " + std::strerror(errno));
  }
  // Holding the read end too means a write before the client has opened the FIFO waits in the pipe
  // instead of raising SIGPIPE.
  const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);  // O_RDWR: no wait for the reader
  if (fd < 0) throw std::runtime_error("open " + path + ": " + std::strerror(errno));
  return fd;
}

void SendAcknowledged(int fifo, int& acks, const std::string& command, const std::string& out,
                      const std::string& err, const std::string& who) {
  const std::string line = command + "\n";
  if (write(fifo, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
    throw std::runtime_error(who + ": command \"" + command + "\" not sent");
  }
  ++acks;
  // The output file keeps earlier answers, so the total is compared: the third command waits for
  // three. acks must therefore start at 0 with a fresh output and belong to one client.
  if (!WaitUntil([&] { return Count(ReadFile(out), "ok\n") >= acks; }, std::chrono::seconds(5),
                 std::chrono::milliseconds(2))) {
    throw std::runtime_error(who + ": the client did not do \"" + command + "\": " + ReadFile(err));
  }
}

}  // namespace e2e
