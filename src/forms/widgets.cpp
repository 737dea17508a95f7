#include "forms/widgets_p.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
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
  repaintIfChanged();
}

void FrameWidget::repaintIfChanged() {
  if (recheckPending_ || colour_ == shown_) return;
  // A scan step clears every frame and paints one again, so a frame may end
  // the step in the colour it started with: whether it needs painting is
  // decided after the step, at the next pass of the event loop.
  recheckPending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        recheckPending_ = false;
        if (colour_ != shown_) update();
      },
      Qt::QueuedConnection);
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
// (DejaVu Sans on our platforms), else any family that does.
QFont captionFont() {
  const QStringList greek = QFontDatabase::families(QFontDatabase::Greek);
  for (const char* preferred : {"DejaVu Sans", "Noto Sans", "Liberation Sans", "FreeSans"})
    if (greek.contains(QString::fromLatin1(preferred))) return QFont(QString::fromLatin1(preferred));
  if (!greek.isEmpty()) return QFont(greek.front());
  return QApplication::font();
}

void ButtonWidget::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  QStyleOptionButton option;
  initStyleOption(&option);
  option.text.clear();
  painter.drawControl(QStyle::CE_PushButton, option);
  style()->drawItemText(&painter, captionArea(*this), CaptionFlags, palette(), isEnabled(), text(),
                        QPalette::ButtonText);
}

QRect captionArea(const QPushButton& button) {
  QStyleOptionButton option;
  option.initFrom(&button);
  return button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button);
}

void showCaption(QPushButton& button, const QString& caption) {
  constexpr qreal Smallest = 6;
  // From the window's caption font: the button's own may be a smaller one
  // from an earlier fit.
  QFont font = button.window()->font();
  const QRect area = captionArea(button);
  // Smaller while a word is wider than the button, or the wrapped lines
  // taller than it.
  const auto fits = [&] {
    const QFontMetrics metrics(font);
    for (const QString& word : caption.split(QLatin1Char(' '), Qt::SkipEmptyParts))
      if (metrics.horizontalAdvance(word) > area.width()) return false;
    return metrics.boundingRect(area, CaptionFlags, caption).height() <= area.height();
  };
  while (!fits() && font.pointSizeF() > Smallest) font.setPointSizeF(font.pointSizeF() - 0.5);
  button.setFont(font);
  button.setText(caption);
}

}  // namespace halmoret::forms
