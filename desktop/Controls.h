#pragma once
// The toolkit's controls: a form, a borderless container, image controls,
// timers and control arrays. They keep their own state; a backend shows them
// through the form's peer.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "desktop/Picture.h"
#include "desktop/Services.h"

namespace desktop {

class Control;
class Form;

// RGB colour as 0x00BBGGRR, the toolkit's order.
using Color = std::uint32_t;
constexpr Color kBlack = 0x000000;

// Window states.
constexpr int kNormalState = 0;
constexpr int kMaximized = 2;

// Runtime properties whose writes a backend sees.
enum class Property { Visible, WindowState, Left, Top, Tag, Picture };

// The backend's side of a hosted form.
class FormPeer {
 public:
  virtual ~FormPeer() = default;
  virtual Handle WindowHandle() const = 0;
  // The form's inner size in twips at the window's current DPI.
  virtual double ClientWidthTwips() const = 0;
  virtual double ClientHeightTwips() const = 0;
  // Before a write takes effect; throwing fails the write and leaves the
  // property as it was.
  virtual void Setting(Control& control, Property property) = 0;
  // After a write took effect: the backend shows it.
  virtual void Changed(Control& control, Property property) = 0;
};

class Control {
 public:
  Control(Form& owner, std::string name, int index = -1);
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  Form& owner() const { return owner_; }
  const std::string& name() const { return name_; }
  // Index in its control array, or -1.
  int index() const { return index_; }
  // "LedH(3)" or "Frame1", for logs and test messages.
  std::string DisplayName() const;

 protected:
  // Wraps a property write between the peer's two notifications.
  template <class Write>
  void SetProperty(Property property, Write&& write);

 private:
  Form& owner_;
  std::string name_;
  int index_;
};

// Timer: raises its Timer event every Interval milliseconds while enabled.
class Timer : public Control {
 public:
  using Control::Control;
  int Interval = 0;
  bool Enabled = true;
  std::function<void()> OnTimer;
};

// A borderless container; positions in twips, fractions allowed.
class Frame : public Control {
 public:
  using Control::Control;
  std::string Caption;
  int BorderStyle = 0;
  Color BackColor = kBlack;
  double Width = 0;
  double Height = 0;

  double Left() const { return left_; }
  double Top() const { return top_; }
  void SetLeft(double left);
  void SetTop(double top);
  // Design placement; no notifications.
  void Place(double left, double top) { left_ = left, top_ = top; }

 private:
  double left_ = 0;
  double top_ = 0;
};

// Image control: shows its picture unstretched, carries a free text tag.
class Image : public Control {
 public:
  Image(Form& owner, std::string name, int index, Frame* container)
      : Control(owner, std::move(name), index), container_(container) {}
  // Left and top inside the container (or the form), size: twips.
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
  bool Visible = true;

  Frame* container() const { return container_; }
  const std::string& Tag() const { return tag_; }
  void SetTag(const std::string& tag);
  const desktop::Picture& Picture() const { return picture_; }
  void SetPicture(const desktop::Picture& picture);

 private:
  Frame* container_;
  std::string tag_;
  desktop::Picture picture_;
};

// Controls of one name indexed from 0; a missing index fails.
template <class T>
class ControlArray {
 public:
  // The new control takes the place of its own index.
  template <class... Args>
  T& Add(Args&&... args) {
    auto item = std::make_unique<T>(std::forward<Args>(args)...);
    const auto slot = static_cast<std::size_t>(item->index());
    if (slot >= items_.size()) items_.resize(slot + 1);
    items_[slot] = std::move(item);
    return *items_[slot];
  }
  T& operator()(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= items_.size() ||
        !items_[static_cast<std::size_t>(index)]) {
      throw std::out_of_range("control array index out of range");
    }
    return *items_[static_cast<std::size_t>(index)];
  }
  int Count() const { return static_cast<int>(items_.size()); }

 private:
  std::vector<std::unique_ptr<T>> items_;
};

class Form : public Control {
 public:
  Form(Services& os, std::string name);

  // Events, raised by the backend.
  virtual void Load() {}
  // Raised instead of Load when another program hosts the window and decides
  // when this one ends (a screen-saver daemon); a form that makes no
  // difference just loads.
  virtual void LoadHosted() { Load(); }
  virtual void Resize() {}
  virtual void KeyDown(std::int16_t& keyCode, std::int16_t shift) { (void)keyCode, (void)shift; }

  // Design.
  std::string Caption;
  Color BackColor = kBlack;
  int BorderStyle = 2;
  int StartUpPosition = 0;
  bool ShowInTaskbar = true;
  bool KeyPreview = false;
  int MousePointer = 0;
  desktop::Picture MouseIcon;
  double DesignWidth = 0;  // inner size at design time, twips
  double DesignHeight = 0;
  // Shown, the form also blacks out every monitor it does not stand on.
  bool CoverOtherMonitors = false;

  // Runtime.
  Handle hWnd() const;
  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  int WindowState() const { return windowState_; }
  void SetWindowState(int state);
  double ScaleWidth() const;
  double ScaleHeight() const;

  Services& os() const { return os_; }
  const std::vector<Control*>& Controls() const { return controls_; }
  FormPeer* peer() const { return peer_; }
  void Attach(FormPeer* peer) { peer_ = peer; }
  // Design window state, before the form is shown.
  void DesignWindowState(int state) { windowState_ = state; }

 private:
  friend class Control;
  Services& os_;
  FormPeer* peer_ = nullptr;
  std::vector<Control*> controls_;
  bool visible_ = false;
  int windowState_ = kNormalState;
};

template <class Write>
void Control::SetProperty(Property property, Write&& write) {
  FormPeer* peer = owner_.peer();
  if (peer) peer->Setting(*this, property);
  write();
  if (peer) peer->Changed(*this, property);
}

}  // namespace desktop
