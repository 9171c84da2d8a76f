#pragma once
// The rules of the idle watcher: when it starts the saver, that it never runs
// two, never starts while the session is inhibited, what an end of the saver,
// of the source or of the watcher itself means. Events come in from an idle
// source and from the saver's process; the saver is driven through
// SaverProcess. No clock, no platform: the real sources and the scripted ones
// of the tests drive the same type.
#include <optional>

namespace desktop::idle {

// The saver as a process of its own.
class SaverProcess {
 public:
  virtual ~SaverProcess() = default;
  // Starts it; false when it could not be started.
  virtual bool Start() = 0;
  // Ends the running saver and waits until it is gone.
  virtual void Stop() = 0;
};

// How the watcher ends: with an exit status, or by a signal (0: none).
struct Ending {
  int status = 0;
  int signal = 0;
};

class Watcher {
 public:
  explicit Watcher(SaverProcess& saver) : saver_(saver) {}

  // The source: the session has been idle for the time.
  void Idle();
  // The source: input again, so a new idle time begins.
  void Active();
  // The source: the session is inhibited for idle (a video plays), or no more.
  void Inhibited(bool inhibited);
  // The source is gone (its bus or display ended): the saver is stopped and
  // the watcher ends with 1.
  void SourceLost();

  // The saver's process ended, whatever ended it.
  void SaverEnded();
  // SIGTERM or SIGINT: the saver is stopped and the watcher ends by it.
  void Terminate(int signal);

  bool SaverRuns() const { return running_; }
  // Set once the watcher has ended; no event does anything after.
  const std::optional<Ending>& Ended() const { return ended_; }

 private:
  void StartWhenDue();
  void End(Ending ending);

  SaverProcess& saver_;
  bool idle_ = false;
  // This idle time has had its saver (or its chance of one): the next start
  // waits for input and a new idle time.
  bool used_ = false;
  bool inhibited_ = false;
  bool running_ = false;
  std::optional<Ending> ended_;
};

}  // namespace desktop::idle
