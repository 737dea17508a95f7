#pragma once
// A host process in miniature: the recording host components and the
// library's classes in the class table, keyboards created by ProgID and
// driven by name, their windows found through WindowOwner as a host would.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include <halmoret/automation/class_table.h>
#include "forms/form.h"
#include "refhost/host_components.h"

namespace halmoret::components::testing {

using automation::Arg;
using automation::Args;
using automation::ObjectPtr;
using automation::Result;
using automation::Variant;

inline constexpr std::int32_t Pale = 0x00F0F0F0;
inline constexpr std::int32_t Strong = 0x000000C0;
inline const std::string Sentence = "όλοι μόνος πάντα άγγελος";

class KeyboardTest : public ::testing::Test {
 public:
  // Transcript lines of the hub and the sentence component for this keyboard.
  std::string hub(const char* method) const;
  std::string sentence() const;

 protected:
  KeyboardTest();
  ~KeyboardTest() override;

  ObjectPtr create(const char* progId);
  // The keyboard's window, as the host finds it from the object.
  forms::Form& formOf(const ObjectPtr& keyboard);

  Result<Variant> call(const ObjectPtr& keyboard, const char* iface, const char* member, Args args = {});
  Result<Variant> timer(const ObjectPtr& kb, std::int16_t id, std::int16_t nType, const std::string& clsid);
  Result<Variant> timer(const ObjectPtr& kb, std::int16_t id, std::int16_t nType) { return timer(kb, id, nType, identity); }
  Result<Variant> setColor(const ObjectPtr& kb, std::int16_t directed);
  Result<Variant> configure(const ObjectPtr& kb, const char* data);

  forms::Colour back(forms::Form& form, const char* frame);
  // Names of the frames showing the highlight colour, declaration order.
  std::vector<std::string> highlighted(forms::Form& form);
  std::string focus(forms::Form& form);

  std::vector<std::string> heard() const { return host.lines(); }
  // Runs the event loop until the host has heard `line`, for 5 s at most;
  // false, with the lines heard instead, when it has not.
  ::testing::AssertionResult waitToHear(const std::string& line);

  refhost::HostComponents host;
  std::string identity;
  std::vector<std::string> unhandled;
};

}  // namespace halmoret::components::testing
