#include "forms/handlers_p.h"

#include <QWidget>
#include <exception>

#include <halmoret/automation/error.h>
#include <halmoret/automation/events.h>
#include "automation/nested_calls_p.h"

namespace halmoret::forms {

using automation::Error;
namespace errc = automation::errc;

namespace {

// The kit is a shared library, so a host and the modules it loads count
// their handlers together: no module deletes a widget under a host's handler.
int running = 0;

// Counts a handler while it runs, whichever way it leaves.
class RunningHandler {
 public:
  RunningHandler() { ++running; }
  ~RunningHandler() { --running; }
  RunningHandler(const RunningHandler&) = delete;
  RunningHandler& operator=(const RunningHandler&) = delete;
};

}  // namespace

bool handlerRunning() { return running > 0; }

void runHandler(const std::function<void()>& handler, std::string_view where) {
  if (!handler) return;
  const std::function<void()> call = handler;  // the owner may go while it runs
  const RunningHandler counted;
  const automation::NestedCall nested;
  // Nothing may pass from here into Qt's event loop, which cannot unwind.
  try {
    call();
  } catch (const Error& e) {
    automation::reportUnhandled(e, where);
  } catch (const std::exception& e) {
    automation::reportUnhandled(Error(errc::Internal, e.what()), where);
  } catch (...) {
    automation::reportUnhandled(Error(errc::Internal, "the handler threw an exception of unknown type"), where);
  }
}

void dispose(QObject* object) {
  if (!object) return;
  if (handlerRunning()) {
    if (auto* w = qobject_cast<QWidget*>(object)) w->hide();
    object->deleteLater();
  } else {
    delete object;
  }
}

}  // namespace halmoret::forms
