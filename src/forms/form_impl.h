#pragma once
// Inside the kit: the Qt widgets behind a form and its controls. Only the
// kit's .cpp files (and tests, through forms/qt_access.h) include this.

#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <string_view>

#include "forms/form.h"

namespace halmoret::forms {

// Runs a control's handler. A handler that throws has no caller to return to,
// so its failure is reported (automation::reportUnhandled) and the event loop
// goes on. While a handler runs, widgets are deleted later, not at once, so a
// handler may unload the form whose widget is delivering its event.
void runHandler(const std::function<void()>& handler, std::string_view where);
bool handlerRunning();

// The native-handle table behind GetWindowLongA and friends.
WindowHandle registerHandle(Form::Impl& form);
void unregisterHandle(WindowHandle handle);
Form::Impl* formOfHandle(WindowHandle handle);

class FormWidget final : public QWidget {
 public:
  explicit FormWidget(Form::Impl* owner) : owner_(owner) {}
  void detach() { owner_ = nullptr; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Tab, the arrow keys and hiding the focused button move the focus in the
  // order of the tab indexes, over the buttons that are shown.
  bool focusNextPrevChild(bool next) override;

 private:
  Form::Impl* owner_;
};

class FrameWidget final : public QWidget {
 public:
  using QWidget::QWidget;
  void setColour(Colour colour);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QColor colour_;
};

class ButtonImpl;

class ButtonWidget final : public QPushButton {
 public:
  ButtonWidget(ButtonImpl* owner, QWidget* parent) : QPushButton(parent), owner_(owner) {}
  void detach() { owner_ = nullptr; }
  ButtonImpl* owner() const { return owner_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;

 private:
  ButtonImpl* owner_;
};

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

struct Form::Impl {
  enum class State { Designed, Loaded, Unloaded };

  Impl(std::string name, std::string caption, std::int16_t borderStyle, Twips width, Twips height);
  ~Impl();

  // Throws errc::ObjectNotSet once the form is unloaded.
  void requireAlive() const;
  void ensureLoaded();
  void unload();

  double dpiX() const;
  double dpiY() const;
  void applyGeometry();
  void applyBorderStyle();
  // The outer geometry in twips, read back from the widget where the user or
  // the window system moved or resized it.
  Rect outerGeometry() const;
  void setOuter(Rect outer);

  // Makes the form the active window.
  void activate();

  bool toolWindow() const;
  void setToolWindow(bool on);

  Form* form = nullptr;  // the public face
  std::string name;
  std::string caption;
  std::int16_t borderStyle;
  Rect outer;  // as last set; outerGeometry() is what it is now
  State state = State::Designed;
  std::function<void()> loadHandler;
  std::int32_t exStyle = 0;
  WindowHandle handle = 0;
  std::vector<std::unique_ptr<Control>> owned;
  std::vector<Control*> controls;
  std::vector<ButtonImpl*> buttons;   // declaration order
  std::vector<ButtonImpl*> tabOrder;  // by tab index
  QPointer<FormWidget> widget;
};

}  // namespace halmoret::forms
