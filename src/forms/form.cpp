#include "forms/form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>

#include "automation/error.h"
#include "automation/events.h"
#include "forms/form_impl.h"
#include "forms/process_state.h"
#include "forms/virtual_keys.h"

namespace halmoret::forms {

using automation::Error;
namespace errc = automation::errc;

namespace {

QString qs(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Deletes at once unless a handler is running, which may be inside an event
// of this very widget.
void dispose(QObject* object) {
  if (!object) return;
  if (handlerRunning()) {
    if (auto* w = qobject_cast<QWidget*>(object)) w->hide();
    object->deleteLater();
  } else {
    delete object;
  }
}

// The captions are Greek: prefer a family known to carry Greek glyphs
// (DejaVu Sans on our platforms), else any family that does.
QFont captionFont() {
  const QStringList greek = QFontDatabase::families(QFontDatabase::Greek);
  for (const char* preferred : {"DejaVu Sans", "Noto Sans", "Liberation Sans", "FreeSans"})
    if (greek.contains(QString::fromLatin1(preferred))) return QFont(QString::fromLatin1(preferred));
  if (!greek.isEmpty()) return QFont(greek.front());
  return QApplication::font();
}

QColor toQColor(Colour c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

QRect toPixels(const Rect& r, double dpiX, double dpiY) {
  return QRect(twipsToPixels(r.left, dpiX), twipsToPixels(r.top, dpiY), std::max(0, twipsToPixels(r.width, dpiX)),
               std::max(0, twipsToPixels(r.height, dpiY)));
}

Error hiddenFocus(const std::string& target, const std::string& why) {
  return Error(errc::InvalidCall, "cannot give the focus to " + target + ": " + why);
}

}  // namespace

// --- handlers ---------------------------------------------------------------

bool handlerRunning() { return ProcessState::get().handlersRunning > 0; }

void runHandler(const std::function<void()>& handler, std::string_view where) {
  if (!handler) return;
  const std::function<void()> call = handler;  // the owner may go while it runs
  ProcessState& state = ProcessState::get();
  ++state.handlersRunning;
  try {
    call();
  } catch (const Error& e) {
    automation::reportUnhandled(e, where);
  } catch (const std::exception& e) {
    automation::reportUnhandled(Error(errc::Internal, e.what()), where);
  }
  --state.handlersRunning;
}

// --- widgets ----------------------------------------------------------------

void FormWidget::closeEvent(QCloseEvent* event) {
  // Closing the window from its title bar unloads the form, later: the close
  // request may come from inside a handler of one of its controls.
  event->ignore();
  if (!owner_) return;
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (owner_) owner_->unload();
      },
      Qt::QueuedConnection);
}

bool FormWidget::focusNextPrevChild(bool next) {
  if (!owner_) return QWidget::focusNextPrevChild(next);
  std::vector<QWidget*> shown;
  for (const ButtonImpl* b : owner_->tabOrder)
    if (b->widget() && b->widget()->isVisibleTo(this) && b->widget()->isEnabled()) shown.push_back(b->widget());
  if (shown.empty()) return false;
  const auto current = std::find(shown.begin(), shown.end(), QApplication::focusWidget());
  const auto n = static_cast<std::ptrdiff_t>(shown.size());
  std::ptrdiff_t i = current == shown.end() ? (next ? -1 : n) : current - shown.begin();
  i = ((next ? i + 1 : i - 1) % n + n) % n;
  shown[static_cast<std::size_t>(i)]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

void FrameWidget::setColour(Colour colour) {
  colour_ = toQColor(colour);
  update();
}

void FrameWidget::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), colour_);
}

namespace {

// By Qt's key, or for a letter of a non-Latin layout by the key's place.
std::int16_t virtualKeyOf(const QKeyEvent& event) {
  const std::int16_t code = virtualKeyFromQt(event.key(), event.modifiers().testFlag(Qt::KeypadModifier));
  return code != 0 ? code : virtualKeyFromScanCode(event.nativeScanCode());
}

}  // namespace

void ButtonWidget::keyPressEvent(QKeyEvent* event) {
  if (const std::int16_t code = virtualKeyOf(*event); code != 0 && owner_)
    owner_->raiseKeyDown(code);
  if (!owner_) return;  // the handler unloaded the form
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
    event->accept();
    click();
    return;
  }
  QPushButton::keyPressEvent(event);
}

void ButtonWidget::keyReleaseEvent(QKeyEvent* event) {
  if (!event->isAutoRepeat()) {
    if (const std::int16_t code = virtualKeyOf(*event); code != 0 && owner_)
      owner_->raiseKeyUp(code);
    if (!owner_) return;
  }
  QPushButton::keyReleaseEvent(event);  // Space clicks here
}

// --- frames -----------------------------------------------------------------

FrameImpl::FrameImpl(Form::Impl& form, std::string name, Rect geometry, Colour colour)
    : form_(form), name_(std::move(name)), geometry_(geometry), colour_(colour) {
  widget_ = new FrameWidget(form.widget);
  widget_->setObjectName(qs(name_));
  widget_->setFocusPolicy(Qt::NoFocus);
  widget_->setColour(colour_);
  widget_->lower();  // every frame behind every button
  widget_->show();   // shown with the form
  layout();
}

Rect FrameImpl::geometry() const {
  form_.requireAlive();
  return geometry_;
}

bool FrameImpl::visible() const {
  form_.requireAlive();
  return !widget_->isHidden();
}

void FrameImpl::setVisible(bool visible) {
  form_.requireAlive();
  widget_->setVisible(visible);
}

Colour FrameImpl::backColor() const {
  form_.requireAlive();
  return colour_;
}

void FrameImpl::setBackColor(Colour colour) {
  form_.requireAlive();
  colour_ = colour;
  widget_->setColour(colour);
}

void FrameImpl::layout() {
  if (widget_) widget_->setGeometry(toPixels(geometry_, form_.dpiX(), form_.dpiY()));
}

void FrameImpl::release() { widget_ = nullptr; }

// --- buttons ----------------------------------------------------------------

ButtonImpl::ButtonImpl(Form::Impl& form, std::string name, std::string caption, Rect geometry, std::int16_t tabIndex)
    : form_(form), name_(std::move(name)), caption_(std::move(caption)), geometry_(geometry), tabIndex_(tabIndex) {
  widget_ = new ButtonWidget(this, form.widget);
  widget_->setObjectName(qs(name_));
  widget_->setFocusPolicy(Qt::StrongFocus);
  widget_->setAutoDefault(false);
  widget_->raise();
  widget_->show();
  // Through the widget: the button object may be gone while its widget waits
  // to be deleted.
  QObject::connect(widget_, &QPushButton::clicked, widget_, [w = widget_.data()] {
    if (w->owner()) w->owner()->raiseClick();
  });
  layout();
}

Rect ButtonImpl::geometry() const {
  form_.requireAlive();
  return geometry_;
}

bool ButtonImpl::visible() const {
  form_.requireAlive();
  return !widget_->isHidden();
}

void ButtonImpl::setVisible(bool visible) {
  form_.requireAlive();
  widget_->setVisible(visible);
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
  runHandler(click_, form_.name + "." + name_ + " click handler");
}

void ButtonImpl::raiseKeyDown(std::int16_t keyCode) {
  if (!keyDown_) return;
  runHandler([&, handler = keyDown_] { handler(keyCode); }, form_.name + "." + name_ + " key-down handler");
}

void ButtonImpl::raiseKeyUp(std::int16_t keyCode) {
  if (!keyUp_) return;
  runHandler([&, handler = keyUp_] { handler(keyCode); }, form_.name + "." + name_ + " key-up handler");
}

namespace {

// A caption too wide for its button is shown on one line a word, in a
// smaller type if need be, so that it stays readable instead of being cut.
void showCaption(QPushButton& button, const QString& caption) {
  constexpr int padding = 8;  // the style's frame and margins, in pixels
  constexpr qreal smallest = 6;
  QFont font = QApplication::font(&button);
  const auto widest = [&](const QStringList& lines) {
    const QFontMetrics metrics(font);
    int width = 0;
    for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
    return width;
  };
  QStringList lines{caption};
  if (widest(lines) + padding > button.width()) {
    lines = caption.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    while (widest(lines) + padding > button.width() && font.pointSizeF() > smallest)
      font.setPointSizeF(font.pointSizeF() - 0.5);
  }
  button.setFont(font);
  button.setText(lines.join(QLatin1Char('\n')));
}

}  // namespace

void ButtonImpl::layout() {
  if (!widget_) return;
  widget_->setGeometry(toPixels(geometry_, form_.dpiX(), form_.dpiY()));
  showCaption(*widget_, qs(caption_));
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

// --- the form ---------------------------------------------------------------

Form::Impl::Impl(std::string formName, std::string formCaption, std::int16_t style, Twips clientWidth,
                 Twips clientHeight)
    : name(std::move(formName)), caption(std::move(formCaption)), borderStyle(style) {
  if (!qApp) throw Error(errc::InvalidCall, "form " + name + ": no Qt application is running");
  if (style != border::Sizable && style != border::FixedDialog)
    throw Error(errc::InvalidCall, "form " + name + ": border style " + std::to_string(style) +
                                       " is not supported (2 sizable, 3 fixed dialog)");
  outer = Rect{0, 0, clientWidth + NonClientWidth, clientHeight + NonClientHeight};
  widget = new FormWidget(this);
  widget->setObjectName(qs(name));
  widget->setWindowTitle(qs(caption));
  widget->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint);
  widget->setFont(captionFont());
  applyGeometry();
  handle = registerHandle(*this);
}

Form::Impl::~Impl() { unload(); }

void Form::Impl::requireAlive() const {
  if (state == State::Unloaded) throw Error(errc::ObjectNotSet, "the form " + name + " is unloaded");
}

void Form::Impl::ensureLoaded() {
  requireAlive();
  if (state != State::Designed) return;
  state = State::Loaded;
  if (loadHandler) {
    const std::function<void()> load = loadHandler;
    load();  // a failure goes to whoever caused the load
  }
}

void Form::Impl::unload() {
  if (state == State::Unloaded) return;
  state = State::Unloaded;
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

double Form::Impl::dpiX() const {
  const QScreen* screen = widget ? widget->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->logicalDotsPerInchX() : 96.0;
}

double Form::Impl::dpiY() const {
  const QScreen* screen = widget ? widget->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->logicalDotsPerInchY() : 96.0;
}

void Form::Impl::applyGeometry() {
  const double dx = dpiX(), dy = dpiY();
  const QRect client(twipsToPixels(outer.left + BorderThickness, dx),
                     twipsToPixels(outer.top + NonClientHeight - BorderThickness, dy),
                     std::max(0, twipsToPixels(outer.width - NonClientWidth, dx)),
                     std::max(0, twipsToPixels(outer.height - NonClientHeight, dy)));
  if (borderStyle == border::FixedDialog) {
    widget->setFixedSize(client.size());
  } else {
    widget->setMinimumSize(0, 0);
    widget->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  }
  widget->setGeometry(client);
}

Rect Form::Impl::outerGeometry() const {
  const double dx = dpiX(), dy = dpiY();
  const QRect g = widget->geometry();
  Rect r = outer;
  // Keep the twips as set while the widget is where they put it, so a value
  // written is the value read; follow the widget once it has moved.
  if (g.x() != twipsToPixels(outer.left + BorderThickness, dx)) r.left = pixelsToTwips(g.x(), dx) - BorderThickness;
  if (g.y() != twipsToPixels(outer.top + NonClientHeight - BorderThickness, dy))
    r.top = pixelsToTwips(g.y(), dy) - (NonClientHeight - BorderThickness);
  if (g.width() != std::max(0, twipsToPixels(outer.width - NonClientWidth, dx)))
    r.width = pixelsToTwips(g.width(), dx) + NonClientWidth;
  if (g.height() != std::max(0, twipsToPixels(outer.height - NonClientHeight, dy)))
    r.height = pixelsToTwips(g.height(), dy) + NonClientHeight;
  return r;
}

void Form::Impl::setOuter(Rect next) {
  requireAlive();
  outer = next;
  applyGeometry();
  ensureLoaded();
}

void Form::Impl::activate() {
  widget->raise();
  // A control of the form that has the focus keeps it; else the form itself
  // takes it (Qt would pick the first control in creation order).
  const QWidget* current = widget->focusWidget();
  if (!current || !current->isVisible()) widget->setFocus(Qt::ActiveWindowFocusReason);
  widget->activateWindow();
  // At once, as the caller expects the focus to be there when the call
  // returns; the window system's activation follows later.
  QApplication::setActiveWindow(widget);
}

bool Form::Impl::toolWindow() const { return widget->windowType() == Qt::Tool; }

void Form::Impl::setToolWindow(bool on) {
  if (toolWindow() == on) return;
  const bool shown = widget->isVisible();
  const bool active = QApplication::activeWindow() == widget;
  const QRect geometry = widget->geometry();
  widget->setWindowFlags((widget->windowFlags() & ~Qt::WindowType_Mask) | (on ? Qt::Tool : Qt::Window));
  widget->setGeometry(geometry);
  // Changing the flags hides a window and takes its activation; the style
  // change alone must not, or the user's highlighted key loses the focus.
  if (shown) widget->show();
  if (active) activate();
}

Form::Form(std::string name, std::string caption, std::int16_t borderStyle, Twips clientWidth, Twips clientHeight)
    : impl_(std::make_unique<Impl>(std::move(name), std::move(caption), borderStyle, clientWidth, clientHeight)) {
  impl_->form = this;
}

Form::~Form() = default;

Frame& Form::addFrame(std::string name, Rect geometry, Colour backColor) {
  impl_->requireAlive();
  auto frame = std::make_unique<FrameImpl>(*impl_, std::move(name), geometry, backColor);
  Frame& result = *frame;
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

Control* Form::find(std::string_view name) const {
  for (Control* c : controls())
    if (c->name() == name) return c;
  return nullptr;
}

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
  if (style != border::Sizable && style != border::FixedDialog)
    throw Error(errc::InvalidCall, "form " + impl_->name + ": border style " + std::to_string(style) +
                                       " is not supported (2 sizable, 3 fixed dialog)");
  impl_->outer = impl_->outerGeometry();
  impl_->borderStyle = style;
  impl_->applyGeometry();
}

Twips Form::left() const {
  impl_->requireAlive();
  return impl_->outerGeometry().left;
}

Twips Form::top() const {
  impl_->requireAlive();
  return impl_->outerGeometry().top;
}

Twips Form::width() const {
  impl_->requireAlive();
  return impl_->outerGeometry().width;
}

Twips Form::height() const {
  impl_->requireAlive();
  return impl_->outerGeometry().height;
}

void Form::setLeft(Twips value) {
  impl_->requireAlive();
  Rect r = impl_->outerGeometry();
  r.left = value;
  impl_->setOuter(r);
}

void Form::setTop(Twips value) {
  impl_->requireAlive();
  Rect r = impl_->outerGeometry();
  r.top = value;
  impl_->setOuter(r);
}

void Form::setWidth(Twips value) {
  impl_->requireAlive();
  Rect r = impl_->outerGeometry();
  r.width = value;
  impl_->setOuter(r);
}

void Form::setHeight(Twips value) {
  impl_->requireAlive();
  Rect r = impl_->outerGeometry();
  r.height = value;
  impl_->setOuter(r);
}

bool Form::visible() const {
  impl_->requireAlive();
  return impl_->widget->isVisible();
}

void Form::setVisible(bool visible) {
  impl_->requireAlive();
  if (visible) {
    show();
    return;
  }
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
        b->widget()->setFocus(Qt::OtherFocusReason);
        break;
      }
  impl_->widget->show();
}

void Form::setFocus() {
  impl_->requireAlive();
  if (!impl_->widget->isVisible()) throw hiddenFocus("the window " + impl_->name, "it is hidden");
  impl_->activate();
}

bool Form::loaded() const { return impl_->state == Impl::State::Loaded; }

bool Form::unloaded() const { return impl_->state == Impl::State::Unloaded; }

void Form::onLoad(std::function<void()> handler) { impl_->loadHandler = std::move(handler); }

void Form::unload() { impl_->unload(); }

WindowHandle Form::nativeHandle() const {
  impl_->requireAlive();
  return impl_->handle;
}

}  // namespace halmoret::forms
