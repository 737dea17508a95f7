// A host that calls back into the keyboard while the keyboard is calling it.
// Every host call site of both keyboards × every action a host may take
// from inside that call: the keyboard must come out of each with success or a
// clean error, and the sanitizer build must find nothing wrong on the way.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include <halmoret/automation/events.h>
#include <halmoret/forms/application.h>
#include "forms/qt_access_p.h"
#include "forms_testing/scripted_input.h"
#include "forms/virtual_keys.h"
#include "keyboard_fixture.h"
#include "window/frm_halmoret.h"
#include "window/layout.h"

namespace halmoret::components::testing {
namespace {

namespace errc = automation::errc;

// The rows' windows register a millisecond after loading rather than a
// second: a row waits for the tick itself, never for the clock.
constexpr int RegistrationDelay = 1;
// A nested event loop long enough for a pending registration tick to come in.
constexpr int NestedLoop = 20 * RegistrationDelay;

class ReentrancyTest;

struct Site {
  const char* name;
  const char* method;  // the host method inside which the host acts
  std::function<void(ReentrancyTest&)> prepare;
  std::function<Result<Variant>(ReentrancyTest&)> trigger;
  const char* progId = "Halmoret.Scannable";  // the keyboard the host acts on
};

struct Action {
  const char* name;
  std::function<void(ReentrancyTest&)> run;
  bool needsScanning = false;  // a call of clsLindquay, which Activate has not
};

class ReentrancyTest : public KeyboardTest,
                       public ::testing::WithParamInterface<std::tuple<Site, Action>> {
 public:
  ReentrancyTest() {
    window::FrmHalmoret::setRegistrationDelayForTesting(RegistrationDelay);
    automation::setUnhandledReporter(
        [this](const automation::Error& e, std::string_view) { errors.push_back({"unhandled", e}); });
  }

  using KeyboardTest::call;
  using KeyboardTest::configure;
  using KeyboardTest::create;
  using KeyboardTest::setColor;
  using KeyboardTest::timer;

  // Runs a call of the host's, which must also end in success or a clean error.
  void hostCall(const char* what, const Result<Variant>& r) {
    if (!r) errors.push_back({what, r.error()});
  }
  Result<Variant> click(const char* control) {
    return automation::guard([&] { return forms::click(*form, control), Variant(); });
  }
  Result<Variant> pressKey(const char* control, std::int16_t key) {
    return automation::guard([&] { return forms::pressKey(*form, control, key), Variant(); });
  }

  const char* progId = nullptr;
  ObjectPtr kb;                 // the host's only reference to the keyboard it acts on
  std::vector<ObjectPtr> kept;  // keyboards the host created on the way
  forms::Form* form = nullptr;
  bool fired = false;  // the host has acted inside its call
  std::vector<std::pair<std::string, automation::Error>> errors;

 protected:
  void SetUp() override {
    progId = std::get<0>(GetParam()).progId;
    kb = create(progId);
    ASSERT_TRUE(kb);
    form = &formOf(kb);
    host.clearCalls();
  }
  void TearDown() override {
    host.setListener({});
    kb.reset();
    kept.clear();
    forms::runEventLoop(0);
    window::FrmHalmoret::setRegistrationDelayForTesting(window::layout::TimerInterval);
  }
};

const Site sites[] = {
    {"GetClassID_during_creation", "GetClassID", nullptr,
     [](ReentrancyTest& t) -> Result<Variant> {
       Result<ObjectPtr> made = automation::CreateObject("Halmoret.Scannable");
       if (!made) return made.error();
       t.kept.push_back(made.value());
       return Variant();
     }},
    {"VKInit_from_Visible", "VKInit", nullptr, [](ReentrancyTest& t) { return t.configure(t.kb, "Visible"); }},
    {"VKInit_from_Timer1_tick", "VKInit", nullptr,
     [](ReentrancyTest& t) -> Result<Variant> {
       // Until the tick has come, for at most 5 s of a loaded machine.
       for (int pass = 0; !t.fired && pass < 5000; ++pass) forms::runEventLoop(1);
       return Variant();
     }},
    {"VKPressed", "VKPressed", [](ReentrancyTest& t) { t.hostCall("SetColor", t.setColor(t.kb, 0)); },
     [](ReentrancyTest& t) { return t.click("cmdAction1"); }},  // Pressed, then Test
    {"VKPressed_from_Navigate", "VKPressed", [](ReentrancyTest& t) { t.hostCall("SetColor", t.setColor(t.kb, 0)); },
     [](ReentrancyTest& t) { return t.call(t.kb, "_Scannable", "frmObj_Navigate", {Arg::byValue(std::int16_t{39})}); }},
    {"VKGoNext", "VKGoNext", [](ReentrancyTest& t) { t.hostCall("SetColor", t.setColor(t.kb, 1)); },
     [](ReentrancyTest& t) { return t.pressKey("cmdNext", forms::vk::Space); }},
    {"VKRemoveMe", "VKRemoveMe", nullptr, [](ReentrancyTest& t) { return t.configure(t.kb, "Invisible"); }},
    {"VKRemoveMe_from_close_request", "VKRemoveMe", nullptr,
     [](ReentrancyTest& t) -> Result<Variant> {
       forms::widgetOf(*t.form)->close();  // the window answers on the next pass
       return forms::runEventLoop(0), Variant();
     }},
    {"Communicate", "Communicate", [](ReentrancyTest& t) { t.hostCall("SetColor", t.setColor(t.kb, 1)); },
     [](ReentrancyTest& t) { return t.click("cmdAction1"); }},
};

// The keyboard without the scanner calls the host only with its sentence.
const Site activateSites[] = {
    {"Communicate_from_TestActivate", "Communicate", nullptr, [](ReentrancyTest& t) { return t.click("cmdAction1"); },
     "Halmoret.Activate"},
};

const Action actions[] = {
    {"release_last_reference", [](ReentrancyTest& t) { t.kb.reset(); }},
    {"CloseVK", [](ReentrancyTest& t) { t.hostCall("CloseVK", t.call(t.kb, "clsLindquay", "CloseVK")); }, true},
    {"Timer", [](ReentrancyTest& t) { t.hostCall("Timer", t.timer(t.kb, 2, 0)); }, true},
    {"SetColor", [](ReentrancyTest& t) { t.hostCall("SetColor", t.setColor(t.kb, 0)); }, true},
    {"Visible", [](ReentrancyTest& t) { t.hostCall("Visible", t.configure(t.kb, "Visible")); }},
    {"Invisible", [](ReentrancyTest& t) { t.hostCall("Invisible", t.configure(t.kb, "Invisible")); }},
    {"Resize", [](ReentrancyTest& t) { t.hostCall("Resize", t.configure(t.kb, "Resize")); }},
    {"HideVK", [](ReentrancyTest& t) { t.hostCall("HideVK", t.call(t.kb, "clsLindquay", "HideVK")); }, true},
    {"nested_event_loop", [](ReentrancyTest&) { forms::runEventLoop(NestedLoop); }},
    {"release_then_create",
     [](ReentrancyTest& t) {
       t.kb.reset();
       t.kept.push_back(t.create(t.progId));
     }},
};

std::vector<Action> actionsWithoutScanning() {
  std::vector<Action> out;
  for (const Action& action : actions)
    if (!action.needsScanning) out.push_back(action);
  return out;
}

TEST_P(ReentrancyTest, EndsInSuccessOrACleanError) {
  const auto& [site, action] = GetParam();
  if (site.prepare) site.prepare(*this);
  host.setListener([&, method = std::string(site.method)](const refhost::HostCall& c) {
    if (fired || c.method != method) return;
    fired = true;
    action.run(*this);
  });
  hostCall("the call at the site", site.trigger(*this));
  host.setListener({});
  ASSERT_TRUE(fired) << "the keyboard never called " << site.method;

  // A keyboard's window that is closed, or a focus it cannot give to a window
  // hidden meanwhile: nothing else may come of it.
  const std::set<std::int32_t> clean = {errc::ObjectNotSet, errc::InvalidCall};
  for (const auto& [what, e] : errors)
    EXPECT_TRUE(clean.count(e.number())) << what << ": " << automation::toString(e);

  // Whatever is left of the keyboards still answers.
  const bool scanning = kb ? kb->supports("clsLindquay") : false;
  if (kb) {
    Result<Variant> step = scanning ? timer(kb, 1, 2) : configure(kb, "Visible");
    if (!step) {
      EXPECT_TRUE(clean.count(step.error().number())) << automation::toString(step.error());
    }
  }
  for (const ObjectPtr& other : kept) {
    ASSERT_TRUE(other);
    EXPECT_TRUE(configure(other, "Visible").ok());
    if (other->supports("clsLindquay")) {
      EXPECT_TRUE(timer(other, 2, 0).ok());
    }
  }
}

std::string rowName(const ::testing::TestParamInfo<ReentrancyTest::ParamType>& info) {
  return std::string(std::get<0>(info.param).name) + "__" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(EverySiteAndAction, ReentrancyTest,
                         ::testing::Combine(::testing::ValuesIn(sites), ::testing::ValuesIn(actions)), rowName);
INSTANTIATE_TEST_SUITE_P(ActivateSiteAndAction, ReentrancyTest,
                         ::testing::Combine(::testing::ValuesIn(activateSites),
                                            ::testing::ValuesIn(actionsWithoutScanning())),
                         rowName);

}  // namespace
}  // namespace halmoret::components::testing
