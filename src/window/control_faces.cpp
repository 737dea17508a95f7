#include "window/control_faces.h"

#include "automation/error.h"

namespace halmoret::window {

using automation::Error;
namespace errc = automation::errc;

void requireOpen(const forms::Form& form) {
  if (form.unloaded()) throw Error(errc::ObjectNotSet, "the keyboard window is closed");
}

const std::string& FrameFace::name() const {
  requireOpen(form_);
  return frame_.name();
}
std::int32_t FrameFace::left() const {
  requireOpen(form_);
  return frame_.geometry().left;
}
std::int32_t FrameFace::top() const {
  requireOpen(form_);
  return frame_.geometry().top;
}
std::int32_t FrameFace::width() const {
  requireOpen(form_);
  return frame_.geometry().width;
}
std::int32_t FrameFace::height() const {
  requireOpen(form_);
  return frame_.geometry().height;
}
bool FrameFace::visible() const {
  requireOpen(form_);
  return frame_.visible();
}
void FrameFace::setVisible(bool visible) {
  requireOpen(form_);
  frame_.setVisible(visible);
}
core::Colour FrameFace::backColor() const {
  requireOpen(form_);
  return frame_.backColor();
}
void FrameFace::setBackColor(core::Colour colour) {
  requireOpen(form_);
  frame_.setBackColor(colour);
}

const std::string& ButtonFace::name() const {
  requireOpen(form_);
  return button_.name();
}
std::int32_t ButtonFace::left() const {
  requireOpen(form_);
  return button_.geometry().left;
}
std::int32_t ButtonFace::top() const {
  requireOpen(form_);
  return button_.geometry().top;
}
std::int32_t ButtonFace::width() const {
  requireOpen(form_);
  return button_.geometry().width;
}
std::int32_t ButtonFace::height() const {
  requireOpen(form_);
  return button_.geometry().height;
}
bool ButtonFace::visible() const {
  requireOpen(form_);
  return button_.visible();
}
void ButtonFace::setVisible(bool visible) {
  requireOpen(form_);
  button_.setVisible(visible);
}
void ButtonFace::setFocus() {
  requireOpen(form_);
  button_.setFocus();
}

const std::string& TimerFace::name() const {
  requireOpen(form_);
  return timer_.name();
}
std::int32_t TimerFace::left() const {
  requireOpen(form_);
  return 0;
}
std::int32_t TimerFace::top() const {
  requireOpen(form_);
  return 0;
}
std::int32_t TimerFace::width() const {
  requireOpen(form_);
  return 0;
}
std::int32_t TimerFace::height() const {
  requireOpen(form_);
  return 0;
}
bool TimerFace::visible() const {
  requireOpen(form_);
  return false;
}
void TimerFace::setVisible(bool) {
  requireOpen(form_);
  throw Error(errc::NoMember, "the timer " + timer_.name() + " has no Visible property");
}

}  // namespace halmoret::window
