#include "forms/accessibility_p.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAccessibleWidget>
#include <QPushButton>
#include <algorithm>
#include <vector>

#include "forms/controls_p.h"
#include "forms/form_p.h"
#include "forms/qt_convert_p.h"
#include "forms/widgets_p.h"

namespace halmoret::forms {

namespace {

bool contains(const Rect& outer, const Rect& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.left + inner.width <= outer.left + outer.width &&
         inner.top + inner.height <= outer.top + outer.height;
}

// The form behind a frame's or button's widget; nullptr once it is unloaded.
Form::Impl* formOf(const QWidget* widget) {
  const auto* form = dynamic_cast<const FormWidget*>(widget ? widget->parentWidget() : nullptr);
  return form ? form->owner() : nullptr;
}

const FrameImpl* frameOf(const Form::Impl& form, const QWidget* widget) {
  for (const auto& control : form.owned)
    if (const auto* frame = dynamic_cast<const FrameImpl*>(control.get()); frame && frame->widget() == widget)
      return frame;
  return nullptr;
}

// A frame surrounds the first button that lies wholly inside it.
const ButtonImpl* buttonInside(const Form::Impl& form, const FrameImpl& frame) {
  for (const ButtonImpl* button : form.buttons)
    if (contains(frame.geometry(), button->geometry())) return button;
  return nullptr;
}

const FrameImpl* frameAround(const Form::Impl& form, const ButtonImpl& button) {
  for (const auto& control : form.owned)
    if (const auto* frame = dynamic_cast<const FrameImpl*>(control.get());
        frame && buttonInside(form, *frame) == &button)
      return frame;
  return nullptr;
}

bool highlighted(const Form::Impl& form, const FrameImpl& frame) {
  return form.highlightColour && frame.backColor() == *form.highlightColour;
}

// Reading order: key by key, top to bottom and left to right, each frame
// followed by its button; then the controls outside any frame. Only what is
// on the form: a hidden control comes back as it shows.
std::vector<QWidget*> readingOrder(const Form::Impl& form) {
  std::vector<const FrameImpl*> frames;
  for (const auto& control : form.owned)
    if (const auto* frame = dynamic_cast<const FrameImpl*>(control.get());
        frame && frame->widget() && onItsForm(*frame->widget()))
      frames.push_back(frame);
  std::stable_sort(frames.begin(), frames.end(), [](const FrameImpl* a, const FrameImpl* b) {
    const Rect ga = a->geometry(), gb = b->geometry();
    return ga.top != gb.top ? ga.top < gb.top : ga.left < gb.left;
  });
  std::vector<QWidget*> order;
  for (const FrameImpl* frame : frames) {
    order.push_back(frame->widget());
    if (const ButtonImpl* button = buttonInside(form, *frame); button && button->widget() && onItsForm(*button->widget()))
      order.push_back(button->widget());
  }
  for (const ButtonImpl* button : form.buttons)
    if (button->widget() && onItsForm(*button->widget()) &&
        std::find(order.begin(), order.end(), button->widget()) == order.end())
      order.push_back(button->widget());
  return order;
}

class FormFace final : public QAccessibleWidget {
 public:
  explicit FormFace(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Window) {}

  int childCount() const override { return static_cast<int>(children().size()); }
  QAccessibleInterface* child(int index) const override {
    const std::vector<QWidget*> all = children();
    if (index < 0 || index >= static_cast<int>(all.size())) return nullptr;
    return QAccessible::queryAccessibleInterface(all[static_cast<std::size_t>(index)]);
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    const std::vector<QWidget*> all = children();
    const auto found = std::find(all.begin(), all.end(), child ? child->object() : nullptr);
    return found == all.end() ? -1 : static_cast<int>(found - all.begin());
  }

 private:
  std::vector<QWidget*> children() const {
    const auto* form = static_cast<const FormWidget*>(widget())->owner();
    return form ? readingOrder(*form) : std::vector<QWidget*>{};
  }
};

class FrameFace final : public QAccessibleWidget {
 public:
  explicit FrameFace(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Grouping) {}

  QString text(QAccessible::Text t) const override {
    if (t != QAccessible::Name) return QAccessibleWidget::text(t);
    const Form::Impl* form = formOf(widget());
    const FrameImpl* frame = form ? frameOf(*form, widget()) : nullptr;
    const ButtonImpl* button = frame ? buttonInside(*form, *frame) : nullptr;
    return button ? QString::fromStdString(button->caption()) : QString();
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    const Form::Impl* form = formOf(widget());
    const FrameImpl* frame = form ? frameOf(*form, widget()) : nullptr;
    s.selected = frame && highlighted(*form, *frame);
    return s;
  }
};

class ButtonFace final : public QAccessibleWidget {
 public:
  explicit ButtonFace(QWidget* widget) : QAccessibleWidget(widget, QAccessible::Button) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return button()->text();
    return QAccessibleWidget::text(t);
  }

  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    // Outside the form's client area (Command1), it is not on the screen,
    // and takes no focus: a client that finds it all the same is told so.
    if (!onItsForm(*widget())) {
      s.offscreen = true;
      s.focusable = false;
    }
    const Form::Impl* form = formOf(widget());
    const auto* owner = static_cast<const ButtonWidget*>(widget())->owner();
    const FrameImpl* frame = form && owner ? frameAround(*form, *owner) : nullptr;
    s.selected = frame && highlighted(*form, *frame);
    return s;
  }

  QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }

  void doAction(const QString& action) override {
    if (action == pressAction())
      button()->click();
    else
      QAccessibleWidget::doAction(action);
  }

 private:
  QPushButton* button() const { return static_cast<QPushButton*>(widget()); }
};

// What a form last said about a selection: no widget and not among the
// window's accessible children, nothing on the screen, only a notification
// that screen readers speak as it shows (Qt 6.4's bridge sends a description
// change without the new text, so Orca cannot speak that).
class SelectionNotice final : public QObject {
 public:
  explicit SelectionNotice(QWidget* form) : QObject(form) {}
  QString text;
};

class NoticeFace final : public QAccessibleObject {
 public:
  explicit NoticeFace(SelectionNotice* notice) : QAccessibleObject(notice) {}

  QAccessibleInterface* parent() const override {
    return QAccessible::queryAccessibleInterface(object()->parent());
  }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QString text(QAccessible::Text t) const override {
    return t == QAccessible::Name ? static_cast<const SelectionNotice*>(object())->text : QString();
  }
  QAccessible::Role role() const override { return QAccessible::Notification; }
  QAccessible::State state() const override { return {}; }
};

QAccessibleInterface* faceOf(const QString&, QObject* object) {
  if (auto* notice = dynamic_cast<SelectionNotice*>(object)) return new NoticeFace(notice);
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget) return nullptr;
  if (dynamic_cast<FormWidget*>(widget)) return new FormFace(widget);
  if (dynamic_cast<FrameWidget*>(widget)) return new FrameFace(widget);
  if (dynamic_cast<ButtonWidget*>(widget)) return new ButtonFace(widget);
  return nullptr;
}

// Qt's AT-SPI bridge turns a selection event, not a state-change event, into
// "object:state-changed:selected" with the new state.
void announceSelected(QWidget* widget, bool selected) {
  if (!widget) return;
  QAccessibleEvent event(widget, selected ? QAccessible::SelectionAdd : QAccessible::SelectionRemove);
  QAccessible::updateAccessibility(&event);
}

void announceHighlight(Form::Impl& form) {
  form.highlightAnnouncementPending = false;
  for (const auto& control : form.owned) {
    auto* frame = dynamic_cast<FrameImpl*>(control.get());
    if (!frame || !frame->widget()) continue;
    const bool now = highlighted(form, *frame);
    if (!frame->noteHighlight(now)) continue;
    announceSelected(frame->widget(), now);
    if (const ButtonImpl* button = buttonInside(form, *frame)) announceSelected(button->widget(), now);
  }
}

}  // namespace

void installAccessibleFaces() {
  // Factories installed later are asked first, so these come before Qt's
  // own faces of plain widgets and push buttons.
  static const bool installed = (QAccessible::installFactory(faceOf), true);
  (void)installed;
}

void announceSelection(ButtonImpl& button) {
  if (!QAccessible::isActive() || !button.widget()) return;
  // Told once, as a notification shown: the key's description stays its
  // own, or a screen reader would repeat the selection at every later pass.
  const QString words = QString::fromUtf8("Επιλέχθηκε: ") + QString::fromStdString(button.caption());
  QWidget* form = button.widget()->parentWidget();
  if (!form) return;
  SelectionNotice* notice = nullptr;
  for (QObject* child : form->children())
    if ((notice = dynamic_cast<SelectionNotice*>(child))) break;
  if (!notice) notice = new SelectionNotice(form);
  notice->text = words;
  // Spoken again at every selection, the same key's too.
  QAccessibleEvent shown(notice, QAccessible::ObjectShow);
  QAccessible::updateAccessibility(&shown);
}

void highlightMayHaveChanged(Form::Impl& form) {
  if (!QAccessible::isActive() || form.highlightAnnouncementPending || !form.widget) return;
  form.highlightAnnouncementPending = true;
  QMetaObject::invokeMethod(
      form.widget,
      [widget = form.widget] {
        if (widget && widget->owner()) announceHighlight(*widget->owner());
      },
      Qt::QueuedConnection);
}

}  // namespace halmoret::forms
