#include "forms/controls_p.h"

#include <QApplication>

#include <halmoret/automation/error.h>
#include "forms/accessibility_p.h"
#include "forms/handlers_p.h"

namespace halmoret::forms {

using automation::Error;
namespace errc = automation::errc;

// --- frames -----------------------------------------------------------------

FrameImpl::FrameImpl(Form::Impl& form, std::string name, Rect geometry, Colour colour)
    : PlacedControl(form, std::move(name), geometry), colour_(colour) {
  widget_ = new FrameWidget(form.widget);
  widget_->setObjectName(QString::fromStdString(name_));
  widget_->setFocusPolicy(Qt::NoFocus);
  widget_->setColour(colour_);
  widget_->lower();  // every frame behind every button
  layout();          // placed before it is shown, or Qt would size it first
  widget_->show();   // shown with the form
}

Colour FrameImpl::backColor() const {
  form_.requireAlive();
  return colour_;
}

void FrameImpl::setBackColor(Colour colour) {
  form_.requireAlive();
  colour_ = colour;
  widget_->setColour(colour);
  highlightMayHaveChanged(form_);
}

void FrameImpl::release() { widget_ = nullptr; }

// --- buttons ----------------------------------------------------------------

ButtonImpl::ButtonImpl(Form::Impl& form, std::string name, std::string caption, Rect geometry, std::int16_t tabIndex)
    : PlacedControl(form, std::move(name), geometry), caption_(std::move(caption)), tabIndex_(tabIndex) {
  widget_ = new ButtonWidget(this, form.widget);
  widget_->setObjectName(QString::fromStdString(name_));
  widget_->setFocusPolicy(Qt::StrongFocus);
  widget_->setAutoDefault(false);
  widget_->raise();
  // Through the widget: the button object may be gone while its widget waits
  // to be deleted.
  QObject::connect(widget_, &QPushButton::clicked, widget_, [w = widget_.data()] {
    if (w->owner()) w->owner()->raiseClick();
  });
  // Placed and its caption fitted before it is shown: a child shown unsized
  // is first sized to its contents, a caption laid out for nothing.
  layout();
  widget_->show();
}

void ButtonImpl::setVisible(bool visible) {
  PlacedControl::setVisible(visible);
  // With no other button to take it, Qt would leave the focus on the hidden
  // one; the window keeps it instead.
  if (!visible && QApplication::focusWidget() == widget_) widget_->clearFocus();
}

const std::string& ButtonImpl::caption() const {
  form_.requireAlive();
  return caption_;
}

std::int16_t ButtonImpl::tabIndex() const {
  form_.requireAlive();
  return tabIndex_;
}

void ButtonImpl::setFocus() {
  form_.requireAlive();
  if (!form_.widget->isVisible()) throw hiddenFocus(name_, "the window " + form_.name + " is hidden");
  if (widget_->isHidden()) throw hiddenFocus(name_, "the button is hidden");
  form_.activate();
  widget_->setFocus(Qt::OtherFocusReason);
}

void ButtonImpl::raiseClick() {
  announceSelection(*this);  // first: the handler may unload the form
  runHandler(click_, form_.name + "." + name_ + " click handler");
}

void ButtonImpl::raiseKeyDown(std::int16_t keyCode) { raiseKey(keyDown_, keyCode, " key-down handler"); }

void ButtonImpl::raiseKeyUp(std::int16_t keyCode) { raiseKey(keyUp_, keyCode, " key-up handler"); }

void ButtonImpl::raiseKey(const std::function<void(std::int16_t)>& handler, std::int16_t keyCode,
                          const char* which) {
  if (!handler) return;
  runHandler([keyCode, handler] { handler(keyCode); }, form_.name + "." + name_ + which);
}

void ButtonImpl::layout() {
  if (!widget_) return;
  place();
  showCaption(*widget_, QString::fromStdString(caption_));
}

void ButtonImpl::release() {
  if (widget_) widget_->detach();
  widget_ = nullptr;
}

// --- timers -----------------------------------------------------------------

TimerImpl::TimerImpl(Form::Impl& form, std::string name, int interval) : form_(form), name_(std::move(name)) {
  timer_ = new QTimer(form.widget);
  timer_->setInterval(interval);
  QObject::connect(timer_, &QTimer::timeout, timer_,
                   [this] { runHandler(tick_, form_.name + "." + name_ + " tick handler"); });
}

int TimerImpl::interval() const {
  form_.requireAlive();
  return timer_->interval();
}

void TimerImpl::setInterval(int milliseconds) {
  form_.requireAlive();
  if (milliseconds < 0)
    throw Error(errc::InvalidCall, "timer " + name_ + ": the interval cannot be negative");
  timer_->setInterval(milliseconds);
}

bool TimerImpl::enabled() const {
  form_.requireAlive();
  return timer_->isActive();
}

void TimerImpl::setEnabled(bool enabled) {
  form_.requireAlive();
  if (enabled)
    timer_->start();
  else
    timer_->stop();
}

void TimerImpl::release() {
  if (timer_) timer_->stop();  // it may outlive the unload by a moment
  timer_ = nullptr;
}

}  // namespace halmoret::forms
