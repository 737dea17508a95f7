#include "forms/window_manager_p.h"

#include <xcb/xcb.h>

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "forms/form_p.h"

namespace halmoret::forms {

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  const xcb_atom_t result = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return result;
}

void setAtoms(xcb_connection_t* connection, xcb_window_t window, const char* property,
              std::initializer_list<const char*> names) {
  std::vector<xcb_atom_t> atoms;
  for (const char* name : names) atoms.push_back(atom(connection, name));
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom(connection, property), XCB_ATOM_ATOM, 32,
                      static_cast<std::uint32_t>(atoms.size()), atoms.data());
}

// The window manager reads these when the window is mapped, and forgets
// _NET_WM_STATE when it is withdrawn, so they are written before every map;
// Qt adds its own states (above) to _NET_WM_STATE afterwards. Qt's X11 platform
// names every window of a process alike in WM_CLASS and knows no task-bar
// setting, so these go to the X server directly.
void describeToX11(QWidget& widget, const Form::Impl& form) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection()) return;
  xcb_connection_t* connection = x11->connection();
  const auto window = static_cast<xcb_window_t>(widget.winId());

  // WM_CLASS: instance and class, each ending in a NUL.
  const std::string wmClass = form.keyboardResource + '\0' + form.caption + '\0';
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                      static_cast<std::uint32_t>(wmClass.size()), wmClass.data());
  setAtoms(connection, window, "_NET_WM_STATE", {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
  // A toolbar: managers offer no minimize or maximize for it. The tool
  // window of the "Resize" style stays the utility window Qt makes it.
  if (widget.windowType() != Qt::Tool) setAtoms(connection, window, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_TOOLBAR"});
  xcb_flush(connection);
}

class KeyboardPresenter final : public QObject {
 public:
  KeyboardPresenter(QWidget& widget, const Form::Impl& form) : QObject(&widget), form_(form) {
    widget.installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Show comes after the native window is made and before it is mapped.
    if (event->type() == QEvent::Show && watched->isWidgetType() && QGuiApplication::platformName() == "xcb")
      describeToX11(*static_cast<QWidget*>(watched), form_);
    return false;
  }

 private:
  const Form::Impl& form_;
};

}  // namespace

void presentAsKeyboard(Form::Impl& form) {
  QWidget& widget = *form.widget;
  widget.setWindowFlags(widget.windowFlags() | Qt::WindowStaysOnTopHint);
  widget.setWindowRole(QString::fromStdString(form.keyboardResource));
  new KeyboardPresenter(widget, form);
}

}  // namespace halmoret::forms
