#pragma once
// Inside the kit: the Qt widgets behind a form, a frame and a button. They
// translate Qt's events for their owners and know how a caption is shown; the
// owner may go first (detach()), as after an unload inside a handler. No host
// includes this.

#include <QColor>
#include <QFont>
#include <QPushButton>
#include <QStaticText>
#include <QWidget>

#include "forms/form.h"

namespace halmoret::forms {

class ButtonImpl;

class FormWidget final : public QWidget {
 public:
  explicit FormWidget(Form::Impl* owner) : owner_(owner) {}
  void detach() { owner_ = nullptr; }
  Form::Impl* owner() const { return owner_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Tab, the arrow keys and hiding the focused button move the focus in the
  // order of the tab indexes, over the buttons that are shown.
  bool focusNextPrevChild(bool next) override;

 private:
  Form::Impl* owner_;
};

// Painted in its colour; repainted only when its colour differs from what
// it shows.
class FrameWidget final : public QWidget {
 public:
  using QWidget::QWidget;
  void setColour(Colour colour);

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void repaintIfChanged();
  // The frames whose colour changed since the last pass of the event loop,
  // repainted if it still differs from what they show.
  static void recheckPendingFrames();

  QColor colour_;
  QColor shown_;  // the one colour the whole frame shows; invalid if two
  bool recheckPending_ = false;
};

// Reports key-down and key-up with virtual-key codes; Enter clicks on press.
class ButtonWidget final : public QPushButton {
 public:
  ButtonWidget(ButtonImpl* owner, QWidget* parent) : QPushButton(parent), owner_(owner) {}
  void detach() { owner_ = nullptr; }
  ButtonImpl* owner() const { return owner_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void keyReleaseEvent(QKeyEvent* event) override;
  // The caption wraps between words where it is too wide: the layout does
  // it, the text stays whole for whoever reads it. The layout is kept
  // between paints and made again only for another text, font or width.
  void paintEvent(QPaintEvent* event) override;

 private:
  void layOutCaption(int width);

  ButtonImpl* owner_;
  QStaticText caption_;
  QString laidOutText_;
  QFont laidOutFont_;
  int laidOutWidth_ = -1;
};

// The font of every form: one whose family carries Greek glyphs.
QFont captionFont();

// A caption too wide for its button is wrapped between its words, in a
// smaller type if need be, so that it stays readable instead of being cut.
void showCaption(QPushButton& button, const QString& caption);
// Where a button's caption is drawn, and how (exported for the tests, which
// check that it fits).
HALMORET_FORMS_EXPORT QRect captionArea(const QPushButton& button);
inline constexpr int CaptionFlags = Qt::AlignCenter | Qt::TextWordWrap;

// Whether a control's widget is on its form: shown, and inside the form's
// client area. One outside it (Command1) or hidden (the Next key outside
// directed scanning) takes no focus by Tab and is not in the accessible tree.
bool onItsForm(const QWidget& control);

}  // namespace halmoret::forms
