/*
 * Sets up and removes the process-wide state a keyboard test needs, and wraps calls to keyboards
 * in short helpers. The constructor registers the library's classes, looks up the identity that
 * transcript lines carry, and collects unhandled errors; the destructor takes the reporter and the
 * classes away again. The helpers reach a keyboard through invoke alone, and find its window
 * through the handle it reports.
 */
#include "keyboard_fixture.h"

#include <algorithm>
#include <chrono>

#include <halmoret/automation/events.h>
#include "components/classes.h"
#include "forms_testing/scripted_input.h"
#include "forms/window_style.h"
#include "widget_testing.h"

namespace halmoret::components::testing {

KeyboardTest::KeyboardTest() {
  for (automation::ClassInfo& c : classes()) automation::ClassTable::process().add(std::move(c));
  // Has to follow the loop, since the lookup reads the class table just filled.
  identity = automation::ClsidFromProgId("Halmoret.Publisher").value();
  automation::setUnhandledReporter([this](const automation::Error& e, std::string_view where) {
    unhandled.push_back(automation::toString(e) + " (" + std::string(where) + ")");
  });
}

KeyboardTest::~KeyboardTest() {
  // The installed reporter holds this fixture's address; left in place, a later report would write
  // to a destroyed list.
  automation::setUnhandledReporter({});
  for (const automation::ClassInfo& c : classes()) automation::ClassTable::process().remove(c.progId);
}

ObjectPtr KeyboardTest::create(const char* progId) {
  Result<ObjectPtr> made = automation::CreateObject(progId);
  // Records a failure without ending the test, hence the null returned below and the callers' own
  // ASSERT_TRUE. The streamed error is evaluated only when the check fails.
  EXPECT_TRUE(made.ok()) << automation::toString(made.error());
  return made.ok() ? made.value() : nullptr;
}

forms::Form& KeyboardTest::formOf(const ObjectPtr& keyboard) {
  const auto handle = keyboard->invoke("WindowOwner", "hWnd", {}).value().toI4();
  forms::Form* form = forms::formFromHandle(handle);
  if (!form) throw std::runtime_error("no form for the keyboard's handle");
  return *form;
}

Result<Variant> KeyboardTest::call(const ObjectPtr& keyboard, const char* iface, const char* member, Args args) {
  return keyboard->invoke(iface, member, std::move(args));
}

Result<Variant> KeyboardTest::timer(const ObjectPtr& kb, std::int16_t id, std::int16_t nType,
                                    const std::string& clsid) {
  // The member takes the class id second and nType last, unlike this helper's own parameters.
  return call(kb, "clsLindquay", "Timer", {Arg::byValue(id), Arg::byValue(clsid), Arg::byValue(nType)});
}

Result<Variant> KeyboardTest::setColor(const ObjectPtr& kb, std::int16_t directed) {
  return call(kb, "clsLindquay", "SetColor", {Arg::byValue(Pale), Arg::byValue(Strong), Arg::byValue(directed)});
}

Result<Variant> KeyboardTest::configure(const ObjectPtr& kb, const char* data) {
  return call(kb, "Configuration", "Configure", {Arg::byValue(data), Arg::byValue("")});
}

forms::Colour KeyboardTest::back(forms::Form& form, const char* frame) {
  return dynamic_cast<forms::Frame&>(*form.find(frame)).backColor();
}

std::vector<std::string> KeyboardTest::highlighted(forms::Form& form) {
  std::vector<std::string> out;
  // Controls that are not frames are skipped. A highlight is recognised by the colour Strong, so
  // setColor must have been called first.
  for (forms::Control* c : form.controls())
    if (auto* f = dynamic_cast<forms::Frame*>(c); f && f->backColor() == static_cast<forms::Colour>(Strong))
      out.push_back(f->name());
  return out;
}

::testing::AssertionResult KeyboardTest::waitToHear(const std::string& line) {
  constexpr std::chrono::milliseconds Deadline{5000};
  const auto hears = [&] {
    // Searches the whole transcript each time, so a line heard before the wait began also counts.
    const std::vector<std::string> lines = heard();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  };
  if (halmoret::testing::runEventLoopUntil(hears, Deadline)) return ::testing::AssertionSuccess();
  ::testing::AssertionResult missing = ::testing::AssertionFailure();
  missing << "not heard within " << Deadline.count() << " ms: " << line << "\nheard:";
  for (const std::string& l : heard()) missing << "\n  " << l;
  return missing;
}

std::string KeyboardTest::focus(forms::Form& form) { return forms::focusOwner(form); }

std::string KeyboardTest::hub(const char* method) const {
  return "host Wexmoor.clsWexmoor." + std::string(method) + "(&s \"" + identity + "\")";
}

std::string KeyboardTest::sentence() const {
  // Joined without escaping, which matches the transcript only because Sentence contains no quotes
  // or backslashes.
  return "host Interface.Sentence.Communicate(&s \"" + Sentence + "\", &s \"" + identity + "\")";
}

}  // namespace halmoret::components::testing
