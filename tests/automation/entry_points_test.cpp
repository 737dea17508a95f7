// The C entry points of a module as a host's loader calls them: through
// dlsym, with plain C arguments, including the null pointers a careless
// caller passes.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include <halmoret/automation/error.h>
#include <halmoret/automation/server.h>
#include "fakes/fake_ids.h"

namespace halmoret::automation {
namespace {

class EntryPoints : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = dlopen(FAKE_SERVER, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module_, nullptr) << dlerror();
    getClassObject_ = reinterpret_cast<GetClassObjectFn>(dlsym(module_, GetClassObjectEntry));
    ASSERT_NE(getClassObject_, nullptr) << dlerror();
  }
  // Modules stay loaded, as the runtime's loader keeps them.

  void* module_ = nullptr;
  GetClassObjectFn getClassObject_ = nullptr;
};

TEST_F(EntryPoints, GetClassObjectAnswersEveryArgumentWithANumberAndAText) {
  const std::string unknown = "{F0000000-0000-4000-8000-0000000000FF}";
  struct Row {
    const char* name;
    const char* clsid;
    bool withFactory;
    std::int32_t number;
    std::string text;
    bool factoryGiven;
  };
  const Row rows[] = {
      {"a class of the module", fake::ThingClsid, true, 0, "", true},
      {"a class it does not offer", unknown.c_str(), true, errc::CannotCreate,
       "class " + unknown + " is not offered by this module", false},
      {"no class identifier", nullptr, true, errc::InvalidCall, "Invalid procedure call or argument", false},
      {"nowhere to put the factory", fake::ThingClsid, false, errc::InvalidCall,
       "Invalid procedure call or argument", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    void* factory = nullptr;
    char text[128] = "untouched";
    EXPECT_EQ(getClassObject_(row.clsid, row.withFactory ? &factory : nullptr, text, sizeof text), row.number);
    EXPECT_EQ(std::string(text), row.text);
    EXPECT_EQ(factory != nullptr, row.factoryGiven);
  }
  // Without room for a text the number alone answers.
  EXPECT_EQ(getClassObject_(nullptr, nullptr, nullptr, 0), errc::InvalidCall);
}

}  // namespace
}  // namespace halmoret::automation
