#include "forms/widgets_p.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QHash>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QTextOption>
#include <algorithm>
#include <vector>

#include "forms/controls_p.h"
#include "forms/form_p.h"
#include "forms/qt_convert_p.h"
#include "forms/virtual_keys_p.h"

namespace halmoret::forms {

void FormWidget::closeEvent(QCloseEvent* event) {
  // The form answers the close request later (Form::onCloseRequest): the
  // request may come from inside a handler of one of its controls.
  event->ignore();
  if (!owner_) return;
  QMetaObject::invokeMethod(
      this,
      [this] {
        if (owner_) owner_->closeRequested();
      },
      Qt::QueuedConnection);
}

bool FormWidget::focusNextPrevChild(bool next) {
  if (!owner_) return QWidget::focusNextPrevChild(next);
  std::vector<QWidget*> shown;
  for (const ButtonImpl* b : owner_->tabOrder)
    if (b->widget() && onItsForm(*b->widget()) && b->widget()->isEnabled()) shown.push_back(b->widget());
  if (shown.empty()) return false;
  const auto current = std::find(shown.begin(), shown.end(), QApplication::focusWidget());
  const auto n = static_cast<std::ptrdiff_t>(shown.size());
  std::ptrdiff_t i = current == shown.end() ? (next ? -1 : n) : current - shown.begin();
  i = ((next ? i + 1 : i - 1) % n + n) % n;
  shown[static_cast<std::size_t>(i)]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

bool onItsForm(const QWidget& control) {
  const QWidget* form = control.parentWidget();
  return form && control.isVisibleTo(form) && form->rect().intersects(control.geometry());
}

void FrameWidget::setColour(Colour colour) {
  colour_ = toQColor(colour);
  repaintIfChanged();
}

namespace {
// The frames waiting for the check, held by the application: a call posted
// and never run, as the application closed, goes with them.
class FramesToRecheck final : public QObject {
 public:
  using QObject::QObject;
  static FramesToRecheck& ofTheApplication() {
    static QPointer<FramesToRecheck> current;
    if (!current) current = new FramesToRecheck(qApp);
    return *current;
  }
  std::vector<QPointer<FrameWidget>> frames;
};
}  // namespace

void FrameWidget::repaintIfChanged() {
  if (recheckPending_ || colour_ == shown_) return;
  // A scan step clears every frame and paints one again, so a frame may end
  // the step in the colour it started with: whether it needs painting is
  // decided after the step, at the next pass of the event loop. One call is
  // posted for all the frames a step changes: each post wakes the loop.
  recheckPending_ = true;
  FramesToRecheck& pending = FramesToRecheck::ofTheApplication();
  pending.frames.emplace_back(this);
  if (pending.frames.size() == 1)
    QMetaObject::invokeMethod(&pending, &FrameWidget::recheckPendingFrames, Qt::QueuedConnection);
}

void FrameWidget::recheckPendingFrames() {
  std::vector<QPointer<FrameWidget>> frames;
  frames.swap(FramesToRecheck::ofTheApplication().frames);
  for (const QPointer<FrameWidget>& frame : frames) {
    if (!frame) continue;
    frame->recheckPending_ = false;
    if (frame->colour_ != frame->shown_) frame->update();
  }
}

void FrameWidget::showEvent(QShowEvent*) {
  // Qt drops the repaint of a hidden widget: a colour changed meanwhile is
  // painted now.
  repaintIfChanged();
}

void FrameWidget::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(rect(), colour_);
  // Qt also paints parts of a frame: the part behind a button that repaints
  // at once, as a button pressed by Space or the mouse does, possibly between
  // a change of colour and the pass that looks at it. Only a paint of the
  // whole frame leaves it in one colour; after a part in a new colour it
  // shows two (an invalid colour, unequal to every colour).
  if (QRegion(rect()).subtracted(event->region()).isEmpty())
    shown_ = colour_;
  else if (colour_ != shown_)
    shown_ = QColor();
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

// The captions are Greek: prefer a family known to carry Greek glyphs
// (DejaVu Sans on our platforms), else any family that does. Looked up once
// a process: every window takes the same.
QFont captionFont() {
  static const QString family = [] {
    const QStringList greek = QFontDatabase::families(QFontDatabase::Greek);
    for (const char* preferred : {"DejaVu Sans", "Noto Sans", "Liberation Sans", "FreeSans"})
      if (greek.contains(QString::fromLatin1(preferred))) return QString::fromLatin1(preferred);
    return greek.isEmpty() ? QString() : greek.front();
  }();
  return family.isEmpty() ? QApplication::font() : QFont(family);
}

void ButtonWidget::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  option.text.clear();
  painter.drawControl(QStyle::CE_PushButton, option);
  const QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
  if (text() != laidOutText_ || font() != laidOutFont_ || area.width() != laidOutWidth_) layOutCaption(area.width());
  // As QStyle::drawItemText draws it, without laying the text out again.
  painter.setPen(palette().color(QPalette::ButtonText));
  painter.drawStaticText(QPointF(area.left(), area.top() + (area.height() - caption_.size().height()) / 2), caption_);
}

void ButtonWidget::layOutCaption(int width) {
  laidOutText_ = text();
  laidOutFont_ = font();
  laidOutWidth_ = width;
  QTextOption wrapped(Qt::AlignHCenter);
  wrapped.setWrapMode(QTextOption::WordWrap);
  caption_.setTextFormat(Qt::PlainText);
  caption_.setTextOption(wrapped);
  caption_.setTextWidth(width);
  caption_.setText(laidOutText_);
  caption_.prepare(QTransform(), laidOutFont_);
}

QRect captionArea(const QPushButton& button) {
  QStyleOptionButton option;
  option.initFrom(&button);
  return button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
}

namespace {

// What a caption's fit depends on.
struct Fit {
  QString caption;
  QString family;
  qreal pointSize;
  int weight;
  bool italic;
  QSize area;
  bool operator==(const Fit&) const = default;
};

std::size_t qHash(const Fit& f, std::size_t seed = 0) {
  return qHashMulti(seed, f.caption, f.family, f.pointSize, f.weight, f.italic, f.area.width(), f.area.height());
}

// The point size a caption fits its button's contents in, from the window's
// font down to the smallest readable size: the same caption, font and size
// fit the same in every window, so each is measured once a process.
qreal fittingPointSize(const QString& caption, const QFont& windowFont, QSize area) {
  constexpr qreal Smallest = 6;
  constexpr int Remembered = 256;  // captions, fonts and sizes; a kit's windows have a few
  static QHash<Fit, qreal> fitted;
  Fit key{caption, windowFont.family(), windowFont.pointSizeF(), windowFont.weight(), windowFont.italic(), area};
  if (const auto known = fitted.constFind(key); known != fitted.cend()) return *known;
  QFont font = windowFont;
  const QRect box(QPoint(0, 0), area);
  // Smaller while a word is wider than the button, or the wrapped lines
  // taller than it.
  const auto fits = [&] {
    const QFontMetrics metrics(font);
    for (const QString& word : caption.split(QLatin1Char(' '), Qt::SkipEmptyParts))
      if (metrics.horizontalAdvance(word) > area.width()) return false;
    return metrics.boundingRect(box, CaptionFlags, caption).height() <= area.height();
  };
  while (!fits() && font.pointSizeF() > Smallest) font.setPointSizeF(font.pointSizeF() - 0.5);
  if (fitted.size() >= Remembered) fitted.clear();
  fitted.insert(std::move(key), font.pointSizeF());
  return font.pointSizeF();
}

}  // namespace

void showCaption(QPushButton& button, const QString& caption) {
  // From the window's caption font: the button's own may be a smaller one
  // from an earlier fit.
  QFont font = button.window()->font();
  font.setPointSizeF(fittingPointSize(caption, font, captionArea(button).size()));
  button.setFont(font);
  button.setText(caption);
}

}  // namespace halmoret::forms
