#include <halmoret/forms/key_switch.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <set>

namespace halmoret::forms {

namespace {

// Asks the X server not to repeat releases to this process (below).
void detectAutoRepeat();

}  // namespace

// The kit's own, though nested in an exported class.
struct HALMORET_FORMS_NO_EXPORT KeySwitch::Impl final : QObject {
  explicit Impl(Handler h) : handler(std::move(h)) {
    detectAutoRepeat();
    QCoreApplication::instance()->installEventFilter(this);
  }

  bool eventFilter(QObject*, QEvent* event) override {
    if (passing) return false;
    if (event->type() == QEvent::ApplicationDeactivate) {
      // The releases will go to another program: the keys count as released.
      for (const Key key : std::set<Key>(held)) handler(key, false, 0);
      held.clear();
      return false;
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->key() != Qt::Key_Space && key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    // Where the server repeats without releases, as here on X11, a repeated
    // press is a press of a key held; elsewhere Qt marks the pairs.
    if (key->isAutoRepeat()) return true;
    const Key which = key->key() == Qt::Key_Space ? Key::Space : Key::Enter;
    const bool down = event->type() == QEvent::KeyPress;
    // A key event nobody takes goes on to the parent widget, through here
    // again; a press of a key held is its repeat.
    if (down ? !held.insert(which).second : held.erase(which) == 0) return true;
    handler(which, down, key->timestamp());
    return true;
  }

  Handler handler;
  std::set<Key> held;
  bool passing = false;
};

KeySwitch::KeySwitch(Handler handler) : impl_(std::make_unique<Impl>(std::move(handler))) {}

KeySwitch::~KeySwitch() = default;

void KeySwitch::setPassing(bool passing) { impl_->passing = passing; }

}  // namespace halmoret::forms

// Last: Xlib's macros (KeyPress, None, Bool) would rename Qt's names.
#include <X11/XKBlib.h>

namespace halmoret::forms {
namespace {

// X reports a held key as a stream of release and press pairs and tells
// them from a real release only by timing: Qt takes a release for a repeat
// when the press that follows it is already in its queue, which on a busy
// machine it often is not yet (a 3 s hold then read as many presses, the
// release of the last lost). Of the ways out, XKB's detectable auto-repeat
// asks the server itself to send no release until the key is let go: no
// timing is left to judge, the events arrive as they always did (no second
// input stream, as XInput 2 key events would be), and the switch goes down
// at the moment it did. It is set per client connection: the host's, the
// one Qt reads its keys from.
void detectAutoRepeat() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->display()) return;
  int supported = 0;
  XkbSetDetectableAutoRepeat(x11->display(), 1, &supported);
}

}  // namespace
}  // namespace halmoret::forms
