#pragma once
// sndPlaySoundA on a thread of the backend's own, so that no thread that
// draws or watches input waits on the sound: a device that stops taking
// samples can hold a play call for good (under Wine the next asynchronous
// play waits in waveOutReset for a device thread stuck in its write).
#include <windows.h>

#include <atomic>
#include <string>

namespace desktop::win32 {

class SoundThread {  // one play call at a time, made away from the caller; call from one thread
 public:
  using Play = BOOL(WINAPI*)(LPCSTR, UINT);

  // Hands play(file, flags) to the thread and returns at once, whatever the
  // flags: true when the thread took it; false, and nothing played, while
  // the thread is still inside an earlier call (so a stuck device never
  // gathers calls or threads) or when it cannot start. It starts with the
  // first call.
  bool Hand(Play play, const std::string& file, UINT flags);

 private:
  struct Request {
    Play play;
    std::string file;
    UINT flags;
  };

  static DWORD WINAPI Main(void* self);
  [[noreturn]] void Serve();

  // Nothing here is destroyed: the thread is never joined, since a call may
  // keep it in the device until the process ends, and the end stops it.
  HANDLE handed_ = nullptr;        // a semaphore the thread waits on, made with it
  Request* pending_ = nullptr;     // handed over, not yet taken by the thread
  std::atomic<bool> busy_{false};  // from a hand-over until its call returns
};

}  // namespace desktop::win32
