/*
 * A form keeps its outer rectangle in twips and drives a top-level widget whose geometry covers
 * just the client area: applyGeometry carries the rectangle to the widget, outerGeometry brings
 * back what the user changed. Showing the form or setting its geometry loads it, which runs the
 * load handler at most once. Unloading is final: it disposes of the widget but keeps the control
 * objects, so references a host holds still point to live objects whose checked calls throw. The
 * public methods forward to Impl, which the controls share by reference.
 */
#include "forms/form.h"

#include <QApplication>
#include <QScreen>
#include <algorithm>

#include <halmoret/automation/error.h>
#include "forms/accessibility_p.h"
#include "forms/application_p.h"
#include "forms/controls_p.h"
#include "forms/form_p.h"
#include "forms/handle_table_p.h"
#include "forms/handlers_p.h"
#include "forms/qt_convert_p.h"
#include "forms/wayland_window_p.h"
#include "forms/window_manager_p.h"

namespace halmoret::forms {

using automation::Error;
namespace errc = automation::errc;

namespace {

void requireBorderStyle(const std::string& form, std::int16_t style) {
  if (style != border::Sizable && style != border::FixedDialog)
    throw Error(errc::InvalidCall, "form " + form + ": border style " + std::to_string(style) +
                                       " is not supported (2 sizable, 3 fixed dialog)");
}

// Wayland tells no client where its window is: the compositor places it, and
// Qt reads the position as 0, 0. There the position stays as last set.
bool windowSystemTellsPosition() { return !QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

// Where the client area of a form whose outer geometry is `outer` lies, in
// pixels.
QRect clientPixels(const Rect& outer, double dpiX, double dpiY) {
  // The sides and the bottom lose one border each; the rest of NonClientHeight lies above the
  // client area.
  return toPixels(Rect{outer.left + BorderThickness, outer.top + NonClientHeight - BorderThickness,
                       outer.width - NonClientWidth, outer.height - NonClientHeight},
                  dpiX, dpiY);
}

}  // namespace

Error hiddenFocus(const std::string& target, const std::string& why) {
  return Error(errc::InvalidCall, "cannot give the focus to " + target + ": " + why);
}

// --- Form::Impl -------------------------------------------------------------

Form::Impl::Impl(std::string formName, std::string formCaption, std::int16_t style, Twips clientWidth,
                 Twips clientHeight)
    : name(std::move(formName)), caption(std::move(formCaption)), borderStyle(style) {
  // Checked before the widget is made, since Qt aborts the process when a widget is constructed
  // without a QApplication.
  if (!qApp || applicationClosing())
    throw Error(errc::InvalidCall, "form " + name + ": no application is open (it was never opened, or it is closed)");
  requireBorderStyle(name, style);
  outer = Rect{0, 0, clientWidth + NonClientWidth, clientHeight + NonClientHeight};
  widget = new FormWidget(this);
  widget->setObjectName(QString::fromStdString(name));
  widget->setWindowTitle(QString::fromStdString(caption));
  // CustomizeWindowHint drops Qt's default decorations, so just the hints listed here apply: no
  // minimize or maximize button is asked for.
  widget->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint);
  widget->setFont(captionFont());
  installAccessibleFaces();
  applyGeometry();
  handle = registerHandle(*this);
}

// Harmless after an explicit unload, which returns at once the second time.
Form::Impl::~Impl() { unload(); }

void Form::Impl::requireAlive() const {
  if (state == State::Unloaded || !widget) throw Error(errc::ObjectNotSet, "the form " + name + " is unloaded");
}

void Form::Impl::ensureLoaded() {
  requireAlive();
  if (state != State::Designed) return;
  // Set before the handler runs: a handler that shows the form or sets its geometry comes back
  // here and must not start the load again. If the handler throws, the form stays Loaded and the
  // handler is not retried.
  state = State::Loaded;
  if (loadHandler) {
    // Runs from a copy, because the handler may call onLoad and so replace the function that is
    // being executed.
    const std::function<void()> load = loadHandler;
    load();  // a failure goes to whoever caused the load
  }
}

void Form::Impl::unload() {
  if (state == State::Unloaded) return;
  // Set first, so that an unload reached again from the steps below does nothing.
  state = State::Unloaded;
  // The controls let go of their Qt objects before the widget is disposed of. The C++ objects stay
  // in `owned` until the form itself is destroyed.
  for (const auto& control : owned) {
    if (auto* f = dynamic_cast<FrameImpl*>(control.get())) f->release();
    if (auto* b = dynamic_cast<ButtonImpl*>(control.get())) b->release();
    if (auto* t = dynamic_cast<TimerImpl*>(control.get())) t->release();
  }
  unregisterHandle(handle);
  handle = 0;
  widget->detach();
  dispose(widget);  // takes the child widgets and timers with it
  widget = nullptr;
}

void Form::Impl::closeRequested() {
  if (state == State::Unloaded) return;
  // With a handler set, the form stays open unless the handler unloads it.
  if (closeRequestHandler)
    runHandler(closeRequestHandler, name + " close request handler");
  else
    unload();
}

double Form::Impl::dpiX() const {
  const QScreen* screen = widget ? widget->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->logicalDotsPerInchX() : 96.0;
}

double Form::Impl::dpiY() const {
  const QScreen* screen = widget ? widget->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->logicalDotsPerInchY() : 96.0;
}

QPointF Form::Impl::dpi() const {
  const QScreen* screen = widget ? widget->screen() : QGuiApplication::primaryScreen();
  return screen ? QPointF(screen->logicalDotsPerInchX(), screen->logicalDotsPerInchY()) : QPointF(96.0, 96.0);
}

void Form::Impl::applyGeometry() {
  const QPointF dots = dpi();
  const QRect client = clientPixels(outer, dots.x(), dots.y());
  if (borderStyle == border::FixedDialog) {
    widget->setFixedSize(client.size());
  } else {
    // Lifts the limits setFixedSize left behind; without this, a form switched from fixed to
    // sizable could still not be resized.
    widget->setMinimumSize(0, 0);
    widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
  widget->setGeometry(client);
}

Rect Form::Impl::outerGeometry() const {
  // A hidden form is where it was last put: nobody can move or resize it,
  // and what its widget says may be a late notice from the window system of
  // a size set before the hide.
  if (!widget->isVisible()) return outer;
  const double dx = dpiX(), dy = dpiY();
  const QRect g = widget->geometry();
  const QRect placed = clientPixels(outer, dx, dy);
  // At 96 DPI a pixel spans 15 twips, so converting every reading back would alter values that are
  // not whole pixels. Each part is compared on its own: a form that was only dragged keeps its
  // exact width and height.
  Rect r = outer;
  // Keep the twips as set while the widget is where they put it, so a value
  // written is the value read; follow the widget once it has moved.
  if (windowSystemTellsPosition()) {
    if (g.x() != placed.x()) r.left = pixelsToTwips(g.x(), dx) - BorderThickness;
    if (g.y() != placed.y()) r.top = pixelsToTwips(g.y(), dy) - (NonClientHeight - BorderThickness);
  }
  if (g.width() != placed.width()) r.width = pixelsToTwips(g.width(), dx) + NonClientWidth;
  if (g.height() != placed.height()) r.height = pixelsToTwips(g.height(), dy) + NonClientHeight;
  return r;
}

void Form::Impl::setOuter(Rect next) {
  requireAlive();
  outer = next;
  applyGeometry();
  // Last, so that the load handler sees the new geometry. The handler may unload the form, so
  // nothing after this may use the widget.
  ensureLoaded();
}

Twips Form::Impl::outerPart(Twips Rect::*part) const {
  requireAlive();
  return outerGeometry().*part;
}

void Form::Impl::setOuterPart(Twips Rect::*part, Twips value) {
  requireAlive();
  // Starts from where the window is now, not from `outer`: setting the width of a form the user
  // has dragged must not throw it back to its old place.
  Rect r = outerGeometry();
  r.*part = value;
  setOuter(r);
}

// --- Form -------------------------------------------------------------------

Form::Form(std::string name, std::string caption, std::int16_t borderStyle, Twips clientWidth, Twips clientHeight)
    : impl_(std::make_unique<Impl>(std::move(name), std::move(caption), borderStyle, clientWidth, clientHeight)) {
  impl_->form = this;
}

Form::~Form() = default;

Frame& Form::addFrame(std::string name, Rect geometry, Colour backColor) {
  impl_->requireAlive();
  auto frame = std::make_unique<FrameImpl>(*impl_, std::move(name), geometry, backColor);
  Frame& result = *frame;
  // Raw pointers in creation order. The object lives on the heap under `owned`, so these and the
  // returned reference survive the vectors' growth.
  impl_->controls.push_back(frame.get());
  impl_->owned.push_back(std::move(frame));
  return result;
}

CommandButton& Form::addButton(std::string name, std::string caption, Rect geometry, std::int16_t tabIndex) {
  impl_->requireAlive();
  auto button = std::make_unique<ButtonImpl>(*impl_, std::move(name), std::move(caption), geometry, tabIndex);
  ButtonImpl& result = *button;
  impl_->controls.push_back(button.get());
  impl_->buttons.push_back(button.get());
  auto& order = impl_->tabOrder;
  // Equal tab indexes keep their creation order: with 0, 1, 1, 3 present, a new 1 goes in just
  // before the 3.
  order.insert(std::upper_bound(order.begin(), order.end(), tabIndex,
                                [](std::int16_t index, const ButtonImpl* b) { return index < b->tabIndex(); }),
               button.get());
  impl_->owned.push_back(std::move(button));
  return result;
}

Timer& Form::addTimer(std::string name, int intervalMilliseconds) {
  impl_->requireAlive();
  auto timer = std::make_unique<TimerImpl>(*impl_, std::move(name), intervalMilliseconds);
  Timer& result = *timer;
  impl_->controls.push_back(timer.get());
  impl_->owned.push_back(std::move(timer));
  return result;
}

const std::vector<Control*>& Form::controls() const {
  impl_->requireAlive();
  return impl_->controls;
}

// Names are compared exactly, and of several equal ones the first created wins. An unloaded form
// throws through controls() instead of giving null.
Control* Form::find(std::string_view name) const {
  for (Control* c : controls())
    if (c->name() == name) return c;
  return nullptr;
}

// Readable after the unload too, unlike the caption.
const std::string& Form::name() const { return impl_->name; }

const std::string& Form::caption() const {
  impl_->requireAlive();
  return impl_->caption;
}

std::int16_t Form::borderStyle() const {
  impl_->requireAlive();
  return impl_->borderStyle;
}

void Form::setBorderStyle(std::int16_t style) {
  impl_->requireAlive();
  requireBorderStyle(impl_->name, style);
  // Read before applyGeometry writes `outer` to the widget, or a window the user has moved would
  // jump back. A style that is refused has changed nothing by then.
  impl_->outer = impl_->outerGeometry();
  impl_->borderStyle = style;
  impl_->applyGeometry();
}

Twips Form::left() const { return impl_->outerPart(&Rect::left); }
Twips Form::top() const { return impl_->outerPart(&Rect::top); }
Twips Form::width() const { return impl_->outerPart(&Rect::width); }
Twips Form::height() const { return impl_->outerPart(&Rect::height); }

void Form::setLeft(Twips value) { impl_->setOuterPart(&Rect::left, value); }
void Form::setTop(Twips value) { impl_->setOuterPart(&Rect::top, value); }
void Form::setWidth(Twips value) { impl_->setOuterPart(&Rect::width, value); }
void Form::setHeight(Twips value) { impl_->setOuterPart(&Rect::height, value); }

bool Form::visible() const {
  impl_->requireAlive();
  // Minimized by the window manager, it is not on the screen.
  return impl_->widget->isVisible() && !impl_->widget->isMinimized() && !impl_->iconic;
}

void Form::setVisible(bool visible) {
  impl_->requireAlive();
  if (visible) {
    show();
    return;
  }
  // Must come before the hide, since outerGeometry ignores the widget once it is hidden.
  impl_->outer = impl_->outerGeometry();  // where the user may have moved it
  impl_->widget->hide();
}

void Form::show() {
  impl_->ensureLoaded();
  if (impl_->state == Impl::State::Unloaded) return;  // the load handler unloaded it
  // A new window's focus starts on its first button in tab order; Qt would
  // pick the first one created, here a key outside the visible area.
  if (!impl_->widget->focusWidget())
    for (const ButtonImpl* b : impl_->tabOrder)
      if (b->widget() && b->visible()) {
        // Goes to the widget directly, because ButtonImpl::setFocus refuses while the form is
        // hidden. Qt remembers the choice for when the window is activated.
        b->widget()->setFocus(Qt::OtherFocusReason);
        break;
      }
  // Shown where it was put while hidden, whatever late notices came meanwhile.
  if (!impl_->widget->isVisible()) impl_->applyGeometry();
  impl_->restoreIfMinimized();
  impl_->widget->show();
}

// True from just before the load handler runs, and false again after the unload.
bool Form::loaded() const { return impl_->state == Impl::State::Loaded; }

bool Form::unloaded() const { return impl_->state == Impl::State::Unloaded; }

// A handler set once the form has loaded is not run.
void Form::onLoad(std::function<void()> handler) { impl_->loadHandler = std::move(handler); }

void Form::onCloseRequest(std::function<void()> handler) { impl_->closeRequestHandler = std::move(handler); }

void Form::unload() { impl_->unload(); }

void Form::presentAsKeyboard(std::string resourceName) {
  impl_->requireAlive();
  impl_->keyboardResource = std::move(resourceName);
  // Qualified, because the member function of the same name hides the free one.
  forms::presentAsKeyboard(*impl_);
  presentToWayland(*impl_);
}

void Form::setHighlightColour(Colour colour) {
  impl_->requireAlive();
  impl_->highlightColour = colour;
  highlightMayHaveChanged(*impl_);
}

WindowHandle Form::nativeHandle() const {
  // Throws once unloaded, so that the 0 the handle is reset to is not handed out.
  impl_->requireAlive();
  return impl_->handle;
}

}  // namespace halmoret::forms
