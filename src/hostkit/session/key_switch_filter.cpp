/*
 * Turns Space, Return and Enter anywhere in the Qt application into switch presses and releases
 * for a handler. The filter sees events before the widgets do, remembers which switches are held
 * to pass each change on once, and keeps these keys from the widgets except while delivering is
 * set.
 */
#include "hostkit/session/key_switch_filter_p.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <set>

namespace halmoret::hostkit {

struct KeySwitchFilter::Impl final : QObject {
  Impl(bool twoSwitches, SwitchHandler handler) : twoSwitches(twoSwitches), handler(std::move(handler)) {}

  bool eventFilter(QObject*, QEvent* event) override {
    if (delivering) return false;
    if (event->type() == QEvent::ApplicationDeactivate) {
      // The releases will go to another program: the switches count as released.
      for (const SwitchRole role : std::set<SwitchRole>(held)) handler({.role = role, .down = false, .stampMs = 0});
      // Without this the first press after coming back would look like one already held and be
      // swallowed.
      held.clear();
      return false;
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->key() != Qt::Key_Space && key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    if (key->isAutoRepeat()) return true;
    // With one switch all three keys select; with two, Space moves and the others select.
    const SwitchRole role = twoSwitches && key->key() == Qt::Key_Space ? SwitchRole::Move : SwitchRole::Select;
    const bool down = event->type() == QEvent::KeyPress;
    // A key event nobody takes goes on to the parent widget, through here again.
    if (down ? !held.insert(role).second : held.erase(role) == 0) return true;
    handler({.role = role, .down = down, .stampMs = key->timestamp()});
    return true;
  }

  bool twoSwitches;
  SwitchHandler handler;
  std::set<SwitchRole> held;
  bool delivering = false;
};

KeySwitchFilter::KeySwitchFilter(bool twoSwitches, SwitchHandler handler)
    : impl_(std::make_unique<Impl>(twoSwitches, std::move(handler))) {
  // The application object must exist by now; destroying impl_ takes the filter off again.
  QCoreApplication::instance()->installEventFilter(impl_.get());
}

KeySwitchFilter::~KeySwitchFilter() = default;

void KeySwitchFilter::setDelivering(bool delivering) { impl_->delivering = delivering; }

}  // namespace halmoret::hostkit
