/*
 * Stores control state and reports the setters' writes to the form's peer, if one is attached.
 * Each setter hands SetProperty a lambda, so when the peer's Setting throws, the lambda never runs
 * and the old value stays. Writing an unchanged value still notifies.
 */
#include "desktop/Controls.h"

namespace desktop {

// While a form's own base is being built, controls_ is not constructed yet, so the check also
// keeps push_back off it.
Control::Control(Form& owner, std::string name, int index)
    : owner_(owner), name_(std::move(name)), index_(index) {
  // The form itself is not one of its controls.
  if (static_cast<Control*>(&owner) != this) owner.controls_.push_back(this);
}

std::string Control::DisplayName() const {
  return index_ < 0 ? name_ : name_ + "(" + std::to_string(index_) + ")";
}

void Frame::SetLeft(double left) {
  SetProperty(Property::Left, [&] { left_ = left; });
}

void Frame::SetTop(double top) {
  SetProperty(Property::Top, [&] { top_ = top; });
}

void Image::SetTag(const std::string& tag) {
  SetProperty(Property::Tag, [&] { tag_ = tag; });
}

void Image::SetPicture(const desktop::Picture& picture) {
  SetProperty(Property::Picture, [&] { picture_ = picture; });
}

// A form is its own owner, so its setters reach its own peer.
Form::Form(Services& os, std::string name) : Control(*this, std::move(name)), os_(os) {}

Handle Form::hWnd() const { return peer_ ? peer_->WindowHandle() : 0; }

void Form::SetVisible(bool visible) {
  SetProperty(Property::Visible, [&] { visible_ = visible; });
}

void Form::SetWindowState(int state) {
  SetProperty(Property::WindowState, [&] { windowState_ = state; });
}

// The design size stands in until a peer can measure the window.
double Form::ScaleWidth() const { return peer_ ? peer_->ClientWidthTwips() : DesignWidth; }

double Form::ScaleHeight() const { return peer_ ? peer_->ClientHeightTwips() : DesignHeight; }

}  // namespace desktop
