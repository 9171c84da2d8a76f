#pragma once
// The channel the desks' input clients (the virtual pointer of the wlroots
// desks, KWin's and GNOME's input clients) are driven through: one command a
// line on a FIFO, each acknowledged by an "ok" line in the client's output.
#include <sys/types.h>

#include <string>

namespace e2e {

// Makes the FIFO at path, owned by user (the client's), and opens it for
// writing without waiting for the reader; the descriptor. Throws std::runtime_error.
int OpenCommandFifo(const std::string& path, uid_t user);

// Writes command as a line to fifo and returns once the client's output (out)
// holds ++acks "ok" lines; throws, with the client's errors (err), when it
// does not within 5 s. who starts the message ("kwin desk").
void SendAcknowledged(int fifo, int& acks, const std::string& command, const std::string& out,
                      const std::string& err, const std::string& who);

}  // namespace e2e
