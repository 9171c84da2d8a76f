/*
 * Passes one play request at a time from the calling thread to a lazily started worker. The busy
 * flag guards the single pending slot, and the semaphore wakes the worker once the slot is filled.
 */
#include "desktop/win32/SoundThread.h"

#include <memory>

namespace desktop::win32 {

bool SoundThread::Hand(Play play, const std::string& file, UINT flags) {
  // Allocated before busy_ is set: a throw here must not leave the flag stuck at true, which would
  // refuse every later sound.
  auto request = std::make_unique<Request>(Request{play, file, flags});
  if (busy_.exchange(true)) return false;
  if (!handed_) {
    handed_ = CreateSemaphoreW(nullptr, 0, 1, nullptr);
    HANDLE thread = handed_ ? CreateThread(nullptr, 0, Main, this, 0, nullptr) : nullptr;
    if (!thread) {
      if (handed_) CloseHandle(handed_);
      handed_ = nullptr;
      busy_ = false;
      return false;
    }
    CloseHandle(thread);  // never waited for
  }
  pending_ = request.release();
  ReleaseSemaphore(handed_, 1, nullptr);
  return true;
}

DWORD WINAPI SoundThread::Main(void* self) { static_cast<SoundThread*>(self)->Serve(); }

void SoundThread::Serve() {
  for (;;) {
    WaitForSingleObject(handed_, INFINITE);
    {
      const std::unique_ptr<Request> request(pending_);
      pending_ = nullptr;
      // Its result reaches no one: the caller was answered at the hand-over.
      request->play(request->file.c_str(), request->flags);
    }
    busy_ = false;
  }
}

}  // namespace desktop::win32
