// A C host that closes the application at the wrong moment: from inside a
// callback of the keyboard's (a "quit" key in VKPressed), with the keyboard
// released there too or still held, from a call of the host's own or from
// an event the event loop delivers. Each must end without a crash (the
// sanitizer build sees what is left), the event loop must return, and later
// calls must fail cleanly: 91 on a keyboard still held, 5 for a new one or
// an event loop without an application.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QMetaObject>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <halmoret/automation/class_table.h>
#include <halmoret/automation/halmoret_c.h>
#include "components/classes.h"
#include <halmoret/forms/application_c.h>
#include "forms/form.h"
#include "forms/qt_access_p.h"
#include "forms_testing/scripted_input.h"
#include <halmoret/hostkit/host_kit_c.h>

namespace halmoret {
namespace {

// What main hands the application: argc and argv, living as long as it.
struct CommandLine {
  int argc = 1;
  char name[16] = "c-close-test";
  char* argv[2] = {name, nullptr};

  std::int32_t open() {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return halmoret_application_open(&argc, argv);
  }
};

struct Row {
  const char* name;
  bool releaseInCallback;  // else the host keeps its reference
  bool fromEventLoop;      // the press is a click the event loop delivers; else the host's own call
};

class CloseInsideACallback : public ::testing::TestWithParam<Row> {
 protected:
  void SetUp() override {
    ASSERT_EQ(commandLine.open(), 0) << halmoret_error_text();
    for (automation::ClassInfo& c : components::classes()) automation::ClassTable::process().add(std::move(c));
    halmoret_host_callbacks callbacks{};
    callbacks.size = sizeof callbacks;
    callbacks.context = this;
    callbacks.vk_pressed = [](void* context, const char*) -> std::int32_t {
      auto& self = *static_cast<CloseInsideACallback*>(context);
      ++self.presses;
      if (self.GetParam().releaseInCallback) halmoret_release(std::exchange(self.keyboard, nullptr));
      halmoret_application_close();
      return 0;
    };
    ASSERT_EQ(halmoret_host_kit_open(&callbacks, &kit), 0) << halmoret_error_text();
    ASSERT_EQ(halmoret_create_object("Halmoret.Scannable", &keyboard), 0) << halmoret_error_text();
    halmoret_arg colours[3] = {{halmoret_variant_i4(0xF0F0F0), 0}, {halmoret_variant_i4(0xC0), 0},
                               {halmoret_variant_i2(0), 0}};
    ASSERT_EQ(halmoret_invoke(keyboard, "clsLindquay", "SetColor", colours, 3, nullptr), 0) << halmoret_error_text();
  }
  void TearDown() override {
    halmoret_release(keyboard);
    halmoret_host_kit_close(kit);
    for (const automation::ClassInfo& c : components::classes()) automation::ClassTable::process().remove(c.progId);
    halmoret_application_close();
  }

  forms::Form* formOfKeyboard() {
    halmoret_variant handle{};
    EXPECT_EQ(halmoret_invoke(keyboard, "WindowOwner", "hWnd", nullptr, 0, &handle), 0) << halmoret_error_text();
    return forms::formFromHandle(handle.value.i4);
  }

  CommandLine commandLine;
  halmoret_host_kit* kit = nullptr;
  halmoret_object* keyboard = nullptr;
  int presses = 0;
};

TEST_P(CloseInsideACallback, EndsCleanlyAndLaterCallsFail) {
  const Row& row = GetParam();
  if (row.fromEventLoop) {
    forms::Form* form = formOfKeyboard();
    ASSERT_NE(form, nullptr);
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [form] { forms::click(*form, "cmdAction1"); }, Qt::QueuedConnection);
    // Returns as soon as the application is closed, not after 20 s: a
    // bound far above the time it takes on a loaded machine.
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(halmoret_run_event_loop(20000), 0) << halmoret_error_text();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10))
        << "the event loop ran on after the application closed";
  } else {
    const std::int32_t pressed = halmoret_invoke(keyboard, nullptr, "frmObj_Pressed", nullptr, 0, nullptr);
    EXPECT_TRUE(pressed == 0 || pressed == HALMORET_E_OBJECT_NOT_SET) << pressed << ": " << halmoret_error_text();
  }
  EXPECT_EQ(presses, 1);
  EXPECT_EQ(keyboard == nullptr, row.releaseInCallback);

  EXPECT_EQ(halmoret_run_event_loop(0), HALMORET_E_INVALID_ARGUMENT);
  EXPECT_STREQ(halmoret_error_text(), "halmoret_run_event_loop: no application is open");
  halmoret_object* another = nullptr;
  EXPECT_EQ(halmoret_create_object("Halmoret.Scannable", &another), HALMORET_E_INVALID_ARGUMENT);
  EXPECT_EQ(another, nullptr);
  if (keyboard) {
    const char* members[] = {"HideVK", "frmObj_Reset", "frmObj_Pressed", "CloseVK"};
    for (const char* member : members) {
      SCOPED_TRACE(member);
      EXPECT_EQ(halmoret_invoke(keyboard, nullptr, member, nullptr, 0, nullptr), HALMORET_E_OBJECT_NOT_SET);
    }
    EXPECT_EQ(presses, 1) << "the hub heard a press of a keyboard whose window went with the application";
    halmoret_arg visible[2] = {{halmoret_variant_string("Visible"), 0}, {halmoret_variant_string(""), 0}};
    EXPECT_EQ(halmoret_invoke(keyboard, "Configuration", "Configure", visible, 2, nullptr), HALMORET_E_OBJECT_NOT_SET);
    for (halmoret_arg& a : visible) halmoret_variant_clear(&a.value);
  }
}

const Row rows[] = {
    {"release_and_close_from_the_hosts_call", true, false},
    {"close_from_the_hosts_call", false, false},
    {"release_and_close_from_a_click", true, true},
    {"close_from_a_click", false, true},
};

INSTANTIATE_TEST_SUITE_P(QuitKey, CloseInsideACallback, ::testing::ValuesIn(rows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

TEST(CloseOutsideACall, AKeyboardHeldAfterTheCloseFailsWith91) {
  CommandLine commandLine;
  ASSERT_EQ(commandLine.open(), 0) << halmoret_error_text();
  for (automation::ClassInfo& c : components::classes()) automation::ClassTable::process().add(std::move(c));
  halmoret_host_callbacks callbacks{};
  callbacks.size = sizeof callbacks;
  halmoret_host_kit* kit = nullptr;
  ASSERT_EQ(halmoret_host_kit_open(&callbacks, &kit), 0) << halmoret_error_text();
  halmoret_object* keyboard = nullptr;
  ASSERT_EQ(halmoret_create_object("Halmoret.Activate", &keyboard), 0) << halmoret_error_text();
  halmoret_application_close();
  halmoret_arg visible[2] = {{halmoret_variant_string("Visible"), 0}, {halmoret_variant_string(""), 0}};
  EXPECT_EQ(halmoret_invoke(keyboard, "Configuration", "Configure", visible, 2, nullptr), HALMORET_E_OBJECT_NOT_SET);
  EXPECT_STREQ(halmoret_error_text(), "the keyboard window is closed");
  for (halmoret_arg& a : visible) halmoret_variant_clear(&a.value);
  halmoret_release(keyboard);
  halmoret_host_kit_close(kit);
  for (const automation::ClassInfo& c : components::classes()) automation::ClassTable::process().remove(c.progId);
}

// The application, the kit and the event loop from a second thread: each
// fails with the thread error, and a close from there leaves the
// application open.
TEST(ApplicationFromAnotherThread, FailsWithTheThreadErrorAndLeavesItOpen) {
  CommandLine commandLine;
  ASSERT_EQ(commandLine.open(), 0) << halmoret_error_text();
  struct Outcome {
    const char* name;
    std::int32_t number;
    std::string text;
  };
  std::vector<Outcome> outcomes;
  halmoret_host_kit* kit = nullptr;
  std::thread([&] {
    auto c = [&](const char* call, std::int32_t number) { outcomes.push_back({call, number, halmoret_error_text()}); };
    c("halmoret_application_open", commandLine.open());
    halmoret_host_callbacks callbacks{};
    callbacks.size = sizeof callbacks;
    c("halmoret_host_kit_open", halmoret_host_kit_open(&callbacks, &kit));
    c("halmoret_run_event_loop", halmoret_run_event_loop(0));
    halmoret_application_close();
    c("halmoret_application_close", halmoret_error_number());
  }).join();
  for (const Outcome& o : outcomes) {
    SCOPED_TRACE(o.name);
    EXPECT_EQ(o.number, HALMORET_E_WRONG_THREAD);
    EXPECT_EQ(o.text, "Called from a thread other than the application's");
  }
  EXPECT_EQ(kit, nullptr);
  EXPECT_EQ(halmoret_run_event_loop(0), 0) << halmoret_error_text();
  halmoret_application_close();
}

// Work another thread hands to the application's thread: called there, in
// the order posted, by the event loop running meanwhile (which need not
// return first); refused without an application; dropped, never called, when
// the application closes first.
TEST(ApplicationPost, RunsOnTheApplicationsThreadInTheEventLoop) {
  static std::vector<std::pair<int, std::thread::id>> made;  // what each call was posted with, where it ran
  auto record = [](void* context) {
    made.emplace_back(static_cast<int>(reinterpret_cast<std::intptr_t>(context)), std::this_thread::get_id());
  };
  auto tag = [](int n) { return reinterpret_cast<void*>(static_cast<std::intptr_t>(n)); };
  EXPECT_EQ(halmoret_application_post(record, tag(0)), HALMORET_E_INVALID_ARGUMENT);
  EXPECT_STREQ(halmoret_error_text(), "halmoret_application_post: no application is open");

  CommandLine commandLine;
  ASSERT_EQ(commandLine.open(), 0) << halmoret_error_text();
  EXPECT_EQ(halmoret_application_post(nullptr, nullptr), HALMORET_E_INVALID_ARGUMENT);
  std::vector<std::int32_t> posted;
  std::thread poster([&] {
    for (int n = 1; n <= 3; ++n) posted.push_back(halmoret_application_post(record, tag(n)));
  });
  poster.join();
  EXPECT_EQ(posted, (std::vector<std::int32_t>{0, 0, 0}));
  EXPECT_TRUE(made.empty()) << "called before the event loop ran";
  EXPECT_EQ(halmoret_run_event_loop(0), 0) << halmoret_error_text();
  ASSERT_EQ(made.size(), 3u);
  for (int n = 1; n <= 3; ++n) {
    EXPECT_EQ(made[n - 1].first, n);
    EXPECT_EQ(made[n - 1].second, std::this_thread::get_id());
  }

  ASSERT_EQ(halmoret_application_post(record, tag(4)), 0);
  halmoret_application_close();
  EXPECT_EQ(made.size(), 3u) << "a function queued when the application closed was called";
  EXPECT_EQ(halmoret_application_post(record, tag(5)), HALMORET_E_INVALID_ARGUMENT);
}

// Whether a frame's colour needs painting is decided at the next pass of the
// event loop. An application closed before that pass must leave the frames
// of the next one to be painted as ever.
TEST(CloseWithAFrameCheckPending, TheNextApplicationsFramesStillRepaint) {
  class PaintCounter final : public QObject {
   public:
    int paints = 0;

   protected:
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Paint) ++paints;
      return false;
    }
  };
  CommandLine commandLine;
  for (const bool closeBeforeTheCheck : {true, false}) {
    SCOPED_TRACE(closeBeforeTheCheck ? "the application closed with the check pending" : "the next application");
    ASSERT_EQ(commandLine.open(), 0) << halmoret_error_text();
    auto form = std::make_unique<forms::Form>("frmTest", "Test", forms::border::FixedDialog, 3240, 1905);
    forms::Frame& frame = form->addFrame("frmBack", {120, 0, 1455, 855}, 0x00C0C0FF);
    form->show();
    EXPECT_EQ(halmoret_run_event_loop(50), 0) << halmoret_error_text();
    PaintCounter counter;
    forms::widgetOf(*form, "frmBack")->installEventFilter(&counter);
    frame.setBackColor(0x00FF0000);
    if (closeBeforeTheCheck) {
      form.reset();
      halmoret_application_close();
      continue;
    }
    EXPECT_EQ(halmoret_run_event_loop(50), 0) << halmoret_error_text();
    EXPECT_GT(counter.paints, 0) << "the frame's new colour was never painted";
    form.reset();
    halmoret_application_close();
  }
}

}  // namespace
}  // namespace halmoret
