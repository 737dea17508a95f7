#pragma once
// Inside the kit: how a control's handler runs, and what waits for it. No
// host includes this.

#include <QObject>
#include <functional>
#include <string_view>

namespace halmoret::forms {

// Runs a control's handler. A handler that throws has no caller to return to,
// so its failure, whatever was thrown, is reported (automation::reportUnhandled)
// and the event loop goes on.
void runHandler(const std::function<void()>& handler, std::string_view where);
bool handlerRunning();

// Deletes a widget or timer at once, or later while a handler runs: the
// handler may be inside an event of this very object, as when it unloads
// its own form.
void dispose(QObject* object);

}  // namespace halmoret::forms
