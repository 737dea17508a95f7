#pragma once
// Inside the kit: frames, buttons and timers over their Qt objects. Each
// lives as long as its form's C++ object; its Qt object goes at the form's
// unload (release()). No host includes this.

#include <QPointer>
#include <QTimer>
#include <functional>
#include <string>

#include "forms/form.h"
#include "forms/widgets_p.h"

namespace halmoret::forms {

class FrameImpl final : public Frame {
 public:
  FrameImpl(Form::Impl& form, std::string name, Rect geometry, Colour colour);
  const std::string& name() const override { return name_; }
  Rect geometry() const override;
  bool visible() const override;
  void setVisible(bool visible) override;
  Colour backColor() const override;
  void setBackColor(Colour colour) override;

  void layout();  // places the widget for the form's current DPI
  QWidget* widget() const { return widget_; }
  void release();

  bool highlightAnnounced = false;  // as last told to assistive technology

 private:
  Form::Impl& form_;
  std::string name_;
  Rect geometry_;
  Colour colour_;
  QPointer<FrameWidget> widget_;
};

class ButtonImpl final : public CommandButton {
 public:
  ButtonImpl(Form::Impl& form, std::string name, std::string caption, Rect geometry, std::int16_t tabIndex);
  const std::string& name() const override { return name_; }
  Rect geometry() const override;
  bool visible() const override;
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
  ButtonWidget* widget() const { return widget_; }
  void release();

 private:
  void raiseKey(const std::function<void(std::int16_t)>& handler, std::int16_t keyCode, const char* which);

  Form::Impl& form_;
  std::string name_;
  std::string caption_;
  Rect geometry_;
  std::int16_t tabIndex_;
  std::function<void()> click_;
  std::function<void(std::int16_t)> keyDown_;
  std::function<void(std::int16_t)> keyUp_;
  QPointer<ButtonWidget> widget_;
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
