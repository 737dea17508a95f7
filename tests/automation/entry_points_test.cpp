// The C entry points of a module as a host's loader calls them: through
// dlsym, with plain C arguments, including the null pointers a careless
// caller passes.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <functional>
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

// A module whose server throws an int as it is made: each entry point a
// loader or a C host calls answers with 51 and a text, never unwinding into
// its caller.
TEST(EntryPointsOfAThrowingModule, AnswerWithAnErrorInsteadOfUnwinding) {
  void* module = dlopen(FAKE_THROWING, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(module, nullptr) << dlerror();
  auto entry = [&](const char* name) {
    void* found = dlsym(module, name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  };
  auto registerServer = reinterpret_cast<RegisterServerFn>(entry(RegisterServerEntry));
  auto unregisterServer = reinterpret_cast<RegisterServerFn>(entry(UnregisterServerEntry));
  auto getClassObject = reinterpret_cast<GetClassObjectFn>(entry(GetClassObjectEntry));
  auto canUnloadNow = reinterpret_cast<CanUnloadNowFn>(entry(CanUnloadNowEntry));
  ASSERT_TRUE(registerServer && unregisterServer && getClassObject && canUnloadNow);
  const std::string unknownType = "Internal error: the call threw an exception of unknown type";
  struct Row {
    const char* name;
    std::function<std::int32_t(char*, std::size_t)> call;
  };
  void* factory = &module;
  const Row rows[] = {
      {"register", registerServer},
      {"unregister", unregisterServer},
      {"get class object", [&](char* text, std::size_t size) {
         return getClassObject("{F0000000-0000-4000-8000-000000000001}", &factory, text, size);
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    char text[128] = "untouched";
    EXPECT_EQ(row.call(text, sizeof text), errc::Internal);
    EXPECT_EQ(std::string(text), unknownType);
  }
  EXPECT_EQ(factory, nullptr);
  EXPECT_EQ(canUnloadNow(), 0);
}

}  // namespace
}  // namespace halmoret::automation
