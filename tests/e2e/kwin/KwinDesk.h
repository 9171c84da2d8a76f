#pragma once
// KDE Plasma's compositor for X11 programs: kwin_wayland on its virtual
// backend with XWayland, side-by-side outputs of one size, on an
// IsolatedCompositor. Input goes through KWin (org_kde_kwin_fake_input), so
// it resets KWin's idle time as a person's does; screenshots come from
// org.kde.KWin.ScreenShot2 where KWin gives them, and on any KWin from the X
// windows' own contents. Both are offered only to programs that desktop
// entries in the user's applications folder name, which the desk writes.
// Needs root to start.
#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Image.h"
#include "IsolatedCompositor.h"
#include "Process.h"

namespace e2e {

// An output in layout coordinates, as RandR lists it.
struct KwinOutput {
  int width = 0, height = 0;
  int x = 0, y = 0;
};

class KwinDesk {
 public:
  static constexpr int kWidth = 1280, kHeight = 720;  // each output's size

  // Why no such desk can run here, root being needed ("" when it can).
  static std::string Unavailable();
  // The programs of the packages it needs that are missing ("" when none).
  static std::string Missing();

  // Starts KWin with that many outputs in a new folder under base and waits
  // until XWayland reports them and the input client is ready; throws
  // std::runtime_error.
  KwinDesk(int outputs, const std::string& base);
  ~KwinDesk();
  KwinDesk(const KwinDesk&) = delete;
  KwinDesk& operator=(const KwinDesk&) = delete;

  const std::string& Folder() const { return desk_->Folder(); }
  void Keep() { desk_->Keep(); }
  const std::vector<KwinOutput>& Outputs() const { return outputs_; }
  // The output RandR flags as primary (KWin flags one); -1 for none.
  int Primary() const { return primary_; }
  // KWin's release as kwin_wayland --version gives it ("5.27.5").
  const std::string& Version() const { return version_; }

  std::string Install(const std::string& program) { return desk_->Install(program); }
  Process Start(const std::vector<std::string>& argv, const std::string& logName,
                const EnvVars& env = {}) {
    return desk_->Start(argv, logName, env);
  }
  std::string Run(const std::vector<std::string>& argv,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    return desk_->Run(argv, timeout);
  }

  // How KWin composes, as its Compositing interface says ("gl2",
  // "qpainter"; "" where it does not say).
  const std::string& Compositing() const { return compositing_; }
  // Whether KWin gives screenshots: KWin 6 only while it composes with
  // OpenGL, which its virtual backend does only on a DRM node (6.3 has no
  // ScreenShot2 then, 6.7 cancels every capture). Why not, when it does not.
  bool Shoots() const { return whyNoShots_.empty(); }
  const std::string& WhyNoShots() const { return whyNoShots_; }
  // The output as KWin composes it now, without the pointer.
  Image Shot(int output);
  // The output as XWayland's windows make it: each viewable top-level's own
  // contents, bottom to top in X's stacking, on grey
  // (128) where none is. What KWin was given
  // to show there, on any KWin, but not proof that it shows it.
  Image XShot(int output);
  // A Linux key code (30: a, 1: Escape) pressed and released.
  void Key(int linuxKey);
  void PointerBy(int dx, int dy);
  void Click(int linuxButton);  // 272 left

  std::vector<pid_t> Processes() const { return desk_->Processes(); }
  std::vector<pid_t> ProcessesOf(const std::string& program) const {
    return desk_->ProcessesOf(program);
  }

 private:
  void Boot(int outputs);
  // A first shot: none where KWin has no ScreenShot2; throws where it fails.
  void Probe();
  void Input(const std::string& command);
  // That output's part of a picture of the whole layout.
  Image OutputOf(const Image& all, int output) const;

  std::unique_ptr<IsolatedCompositor> desk_;
  std::vector<KwinOutput> outputs_;
  int primary_ = -1;
  std::string version_;
  std::string shooter_, shotScript_, xshot_;
  std::string compositing_;
  std::string whyNoShots_;
  int inputFifo_ = -1;
  int inputAcks_ = 0;
  Process input_;
};

}  // namespace e2e
