#pragma once
// A bare Qt window with the keyboard's widgets: five frames and six push
// buttons with its captions and geometry, in its stacking order, and nothing
// of the keyboard's runtime, logic or window kit. The keyboard's own costs
// are what it spends beyond this.

#include <QColor>
#include <QPushButton>
#include <QWidget>
#include <vector>

namespace halmoret::bench {

// A plain coloured rectangle, repainted only when its colour changes.
class ColourFrame final : public QWidget {
 public:
  using QWidget::QWidget;
  void setColour(QColor colour);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QColor colour_;
};

class BareKeyboard {
 public:
  // At `dpi` logical dots per inch; the window is not shown yet.
  explicit BareKeyboard(double dpi);

  QWidget& window() { return window_; }
  // Frame `key` (0 to 4: keys One to Four, then Next) in `lit`, every other
  // in `unlit`, and the focus on its button, as a scan step leaves them.
  void highlight(int key, QColor lit, QColor unlit);

 private:
  QWidget window_;
  std::vector<ColourFrame*> frames_;   // keys One to Four, then Next
  std::vector<QPushButton*> buttons_;  // likewise
};

}  // namespace halmoret::bench
