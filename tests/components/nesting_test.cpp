// A host that calls the keyboard back from every call the keyboard makes to
// it, without end: the nesting stops at the runtime's limit with a clean
// 28, "Out of stack space", at the one call too deep, instead of the stack
// overflowing; every call above it still returns.

#include <gtest/gtest.h>

#include <halmoret/automation/object.h>
#include "keyboard_fixture.h"

namespace halmoret::components::testing {
namespace {

namespace errc = automation::errc;

class NestingTest : public KeyboardTest {};

TEST_F(NestingTest, AHostThatPressesFromEveryPressStopsAtTheLimit) {
  struct Row {
    const char* name;
    const char* member;  // what the host calls from inside VKPressed
  };
  const Row rows[] = {{"frmObj_Pressed", "frmObj_Pressed"}, {"frmObj_Navigate with Space", "frmObj_Navigate"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ObjectPtr kb = create("Halmoret.Scannable");
    ASSERT_TRUE(kb);
    ASSERT_TRUE(setColor(kb, 0).ok());
    auto press = [&] {
      return std::string(row.member) == "frmObj_Pressed"
                 ? call(kb, "_Scannable", "frmObj_Pressed")
                 : call(kb, "_Scannable", "frmObj_Navigate", {Arg::byValue(std::int16_t{32})});
    };
    int levels = 0;
    std::vector<automation::Error> failures;
    host.setListener([&](const refhost::HostCall& c) {
      // A bound of the test's own, far past any limit, should there be none.
      if (c.method != "VKPressed" || ++levels > 100000) return;
      Result<Variant> inner = press();
      if (!inner) failures.push_back(inner.error());
    });
    const Result<Variant> outer = press();
    host.setListener({});
    EXPECT_TRUE(outer.ok()) << automation::toString(outer.error());
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].number(), errc::OutOfStack);
    EXPECT_EQ(failures[0].description(), "Out of stack space: calls into objects are nested more than 64 deep");
    // Each press calls the hub, so each level takes two of the nested calls.
    EXPECT_EQ(levels, automation::MaxNestedCalls / 2);
    // The keyboard goes on working after it.
    EXPECT_TRUE(timer(kb, 1, 0).ok());
  }
}

}  // namespace
}  // namespace halmoret::components::testing
