#pragma once
// A keyboard window with a recording owner, the reference host's components
// registered, and the failures nobody could be told of collected.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <halmoret/automation/events.h>
#include "widget_testing.h"
#include "refhost/host_components.h"
#include "window/frm_halmoret.h"

namespace halmoret::window {

// The owner: records each event as `Name(args)` and fails the one it is told to.
class RecordingOwner final : public automation::EventSink {
 public:
  automation::Status handleEvent(std::string_view event, automation::Args& args) override;
  std::vector<std::string> events;
  std::string failing;                   // an event whose handler fails
  std::function<void()> whileHandling;  // runs inside every handler
};

class WindowTest : public ::testing::Test {
 public:
  static constexpr const char* Identity = "{6A0D5C3B-1F2E-4B7A-9C8D-0E1F2A3B4C5D}";

 protected:
  WindowTest();
  ~WindowTest() override;

  // What a component does on creation: Init, identity, position, show;
  // then the window is made the active one so that input reaches it.
  void open(automation::Bool16 supportsScanning, std::int16_t directedScanning = 0);
  // The named control of the keyboard logic's view.
  core::Control& control(const std::string& name);
  std::vector<std::string> hubCalls() const;  // "VKInit(1.2.3.4. ,{...})"

  refhost::HostComponents hosts;
  testing::ReportedFailures reported;
  RecordingOwner owner;
  std::shared_ptr<FrmHalmoret> window = std::make_shared<FrmHalmoret>();
};

}  // namespace halmoret::window
