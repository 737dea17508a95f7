#pragma once
// The session's calls to its keyboard, each failure said as a line for the
// user ("scan step failed: ...") instead of leaving the event loop.

#include <functional>
#include <optional>
#include <string>

#include <halmoret/automation/object.h>
#include <halmoret/hostkit/scanner.h>
#include <halmoret/hostkit/settings.h>

namespace halmoret::hostkit {

class KeyboardCalls {
 public:
  using Report = std::function<void(const std::string& line)>;
  KeyboardCalls(automation::ObjectPtr keyboard, Report report);

  automation::Object& object() { return *keyboard_; }
  // Colours the keyboard for scanning, or in Activate mode gives it the
  // focus, since nothing scans it and the user's keys must reach it.
  void prepare(SessionMode mode);
  // clsLindquay.Timer(ID, CLSID, nType) with the keyboard's identity; false when it failed.
  bool timer(ScanStep step);
  // The user's press of the highlighted key.
  void press();
  // The highlighted key's caption, when it has one.
  std::optional<std::string> caption();
  // Configure("Visible"): the closed keyboard shown again; false when it failed.
  bool makeVisible();

 private:
  bool report(const std::string& what, const automation::Status& status);

  automation::ObjectPtr keyboard_;
  Report report_;
  std::string identity_;  // the CLSID the keyboard was created with
};

}  // namespace halmoret::hostkit
