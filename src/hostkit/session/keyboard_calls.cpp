/*
 * Carries a session's requests to its keyboard object, calling members by interface and member
 * name. The outcome of a call is reduced to a Status and handed to report, which turns a failure
 * into one line for the callback and false for the caller. The selection helpers run under a
 * guard, so an error of theirs comes back as a result as well.
 */
#include "hostkit/session/keyboard_calls_p.h"

#include <halmoret/automation/class_table.h>
#include <halmoret/automation/window_owner.h>
#include <halmoret/host/progids.h>
#include <halmoret/hostkit/selection.h>
#include "forms/form.h"

namespace halmoret::hostkit {

using namespace automation;

namespace {

// Pale cream behind the keys, a strong orange on the highlighted one (0x00BBGGRR).
constexpr std::int32_t Background = 0x00E6F5FF;
// By the byte order above: blue 0x00, green 0x80, red 0xFF.
constexpr std::int32_t Highlight = 0x000080FF;

Status statusOf(const Result<Variant>& result) { return result ? Status(Done{}) : Status(result.error()); }

}  // namespace

// The identity is looked up once, here, because each Timer call passes it along.
KeyboardCalls::KeyboardCalls(ObjectPtr keyboard, Report report)
    : keyboard_(std::move(keyboard)),
      report_(std::move(report)),
      identity_(ClsidFromProgId(host::progid::Publisher).value()) {}

void KeyboardCalls::prepare(SessionMode mode) {
  if (mode == SessionMode::Activate) {
    Result<Variant> handle = keyboard_->invoke(windowOwnerInterface().name, "hWnd", {});
    if (!report("focus", statusOf(handle))) return;
    forms::Form* form = forms::formFromHandle(handle.value().toI4());
    // A handle that belongs to no form, or to a hidden one, leaves the focus where it is, and
    // nothing is reported.
    if (form && form->visible()) form->setFocus();
    return;
  }
  const std::int16_t directed = mode == SessionMode::Directed ? 1 : 0;
  report("SetColor", statusOf(keyboard_->invoke(
                         "clsLindquay", "SetColor",
                         {Arg::byValue(Background), Arg::byValue(Highlight), Arg::byValue(directed)})));
}

bool KeyboardCalls::timer(ScanStep step) {
  return report("scan step",
                statusOf(keyboard_->invoke("clsLindquay", "Timer",
                                           {Arg::byValue(step.ID), Arg::byValue(identity_), Arg::byValue(step.nType)})));
}

void KeyboardCalls::press() {
  report("selection", guardVoid([&] { pressHighlightedKey(*keyboard_); }));
}

// The one call whose failure makes no line: the caller gets nullopt and simply has no caption to
// speak.
std::optional<std::string> KeyboardCalls::caption() {
  Result<std::string> caption = guard([&] { return highlightedKeyCaption(*keyboard_); });
  if (!caption) return std::nullopt;
  return caption.value();
}

bool KeyboardCalls::makeVisible() {
  return report("Visible", statusOf(keyboard_->invoke("Configuration", "Configure",
                                                      {Arg::byValue(std::string("Visible")), Arg::byValue(std::string())})));
}

bool KeyboardCalls::report(const std::string& what, const Status& status) {
  if (status) return true;
  report_(what + " failed: " + toString(status.error()));
  return false;
}

}  // namespace halmoret::hostkit
