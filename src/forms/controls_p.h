#pragma once
// Inside the kit: frames, buttons and timers over their Qt objects. Each
// lives as long as its form's C++ object; its Qt object goes at the form's
// unload (release()). No host includes this.

#include <QPointer>
#include <QTimer>
#include <functional>
#include <string>

#include "forms/form.h"
#include "forms/form_p.h"
#include "forms/qt_convert_p.h"
#include "forms/widgets_p.h"

namespace halmoret::forms {

// What frames and buttons have alike: a name, a place on the form in twips
// and their own Visible, over a widget of the form.
template <class Interface, class Widget>
class PlacedControl : public Interface {
 public:
  const std::string& name() const override { return name_; }
  Rect geometry() const override {
    form_.requireAlive();
    return geometry_;
  }
  bool visible() const override {
    form_.requireAlive();
    return !widget_->isHidden();
  }
  void setVisible(bool visible) override {
    form_.requireAlive();
    widget_->setVisible(visible);
  }
  Widget* widget() const { return widget_; }

 protected:
  PlacedControl(Form::Impl& form, std::string name, Rect geometry)
      : form_(form), name_(std::move(name)), geometry_(geometry) {}
  // Places the widget for the form's current DPI.
  void place() {
    if (!widget_) return;
    const QPointF dpi = form_.dpi();
    widget_->setGeometry(toPixels(geometry_, dpi.x(), dpi.y()));
  }

  Form::Impl& form_;
  std::string name_;
  Rect geometry_;
  QPointer<Widget> widget_;
};

class FrameImpl final : public PlacedControl<Frame, FrameWidget> {
 public:
  FrameImpl(Form::Impl& form, std::string name, Rect geometry, Colour colour);
  Colour backColor() const override;
  void setBackColor(Colour colour) override;

  void layout() { place(); }
  void release();

  // Stores whether the frame is highlighted, as assistive technology is
  // told next; true when that is news to it.
  bool noteHighlight(bool highlighted) {
    const bool news = highlighted != highlightAnnounced_;
    highlightAnnounced_ = highlighted;
    return news;
  }

 private:
  Colour colour_;
  bool highlightAnnounced_ = false;
};

class ButtonImpl final : public PlacedControl<CommandButton, ButtonWidget> {
 public:
  ButtonImpl(Form::Impl& form, std::string name, std::string caption, Rect geometry, std::int16_t tabIndex);
  void setVisible(bool visible) override;
  const std::string& caption() const override;
  std::int16_t tabIndex() const override;
  void setFocus() override;
  void onClick(std::function<void()> handler) override { click_ = std::move(handler); }
  void onKeyDown(std::function<void(std::int16_t)> handler) override { keyDown_ = std::move(handler); }
  void onKeyUp(std::function<void(std::int16_t)> handler) override { keyUp_ = std::move(handler); }

  void raiseClick();
  void raiseKeyDown(std::int16_t keyCode);
  void raiseKeyUp(std::int16_t keyCode);

  void layout();
  void release();

 private:
  void raiseKey(const std::function<void(std::int16_t)>& handler, std::int16_t keyCode, const char* which);

  std::string caption_;
  std::int16_t tabIndex_;
  std::function<void()> click_;
  std::function<void(std::int16_t)> keyDown_;
  std::function<void(std::int16_t)> keyUp_;
};

class TimerImpl final : public Timer {
 public:
  TimerImpl(Form::Impl& form, std::string name, int interval);
  const std::string& name() const override { return name_; }
  int interval() const override;
  void setInterval(int milliseconds) override;
  bool enabled() const override;
  void setEnabled(bool enabled) override;
  void onTick(std::function<void()> handler) override { tick_ = std::move(handler); }
  void release();

 private:
  Form::Impl& form_;
  std::string name_;
  std::function<void()> tick_;
  QPointer<QTimer> timer_;
};

}  // namespace halmoret::forms
