#include "bare_keyboard.h"

#include <QFont>
#include <QPainter>
#include <cmath>
#include <map>
#include <string>

#include "window/layout.h"

namespace halmoret::bench {

void ColourFrame::setColour(QColor colour) {
  if (colour == colour_) return;
  colour_ = colour;
  update();
}

void ColourFrame::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), colour_); }

namespace {

int pixels(forms::Twips twips, double dpi) { return static_cast<int>(std::lround(twips * dpi / 1440.0)); }

QRect place(const forms::Rect& r, double dpi) {
  return {pixels(r.left, dpi), pixels(r.top, dpi), pixels(r.width, dpi), pixels(r.height, dpi)};
}

}  // namespace

BareKeyboard::BareKeyboard(double dpi) {
  namespace layout = window::layout;
  window_.setWindowTitle(layout::Caption);
  // A face with Greek letters, as the keyboard takes, so that no caption
  // falls back to another font glyph by glyph.
  window_.setFont(QFont(QStringLiteral("DejaVu Sans")));
  window_.setFixedSize(pixels(layout::ClientWidth, dpi), pixels(layout::ClientHeight, dpi));
  std::map<std::string, QWidget*> byName;
  // Frames first, so that every button lies in front of every frame.
  for (const layout::ControlDesign& c : layout::Controls) {
    if (c.kind != forms::ControlKind::Frame) continue;
    auto* frame = new ColourFrame(&window_);
    frame->setGeometry(place(c.geometry, dpi));
    frame->setColour(QColor(0xFF, 0xC0, 0xC0));
    byName[c.name] = frame;
  }
  for (const layout::ControlDesign& c : layout::Controls) {
    if (c.kind != forms::ControlKind::CommandButton) continue;
    auto* button = new QPushButton(&window_);
    button->setGeometry(place(c.geometry, dpi));
    button->setAutoDefault(false);
    // A caption too wide for its button goes one word a line.
    QString caption = QString::fromUtf8(c.caption);
    if (button->fontMetrics().horizontalAdvance(caption) + 8 > button->width()) caption.replace(' ', '\n');
    button->setText(caption);
    byName[c.name] = button;
  }
  for (const char* key : {"1", "2", "3", "4"}) {
    frames_.push_back(static_cast<ColourFrame*>(byName[std::string("frmAction") + key]));
    buttons_.push_back(static_cast<QPushButton*>(byName[std::string("cmdAction") + key]));
  }
  frames_.push_back(static_cast<ColourFrame*>(byName["frmNext"]));
  buttons_.push_back(static_cast<QPushButton*>(byName["cmdNext"]));
}

void BareKeyboard::highlight(int key, QColor lit, QColor unlit) {
  for (std::size_t i = 0; i < frames_.size(); ++i) frames_[i]->setColour(static_cast<int>(i) == key ? lit : unlit);
  buttons_[static_cast<std::size_t>(key)]->setFocus(Qt::OtherFocusReason);
}

}  // namespace halmoret::bench
