#pragma once
// Inside the kit: whether the application is on its way out, its windows
// closed and its Qt application's end put off until the outermost call
// returns. No new form may be made meanwhile. No host includes this.

namespace halmoret::forms {

bool applicationClosing();

}  // namespace halmoret::forms
