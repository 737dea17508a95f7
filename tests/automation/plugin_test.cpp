// libhalmoret.so as a host sees it: registered into the test's registry,
// then created by ProgID and identified through the class-id utility.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include <halmoret/automation/class_table.h>
#include <halmoret/automation/module.h>
#include <halmoret/automation/registry.h>
#include "components/type_library.h"
#include <halmoret/host/progids.h>
#include "refhost/host_components.h"
#include "refhost/module_registration.h"
#include "registry_file.h"

namespace {

using namespace halmoret;
using namespace halmoret::automation;

// Each test starts with the module loaded and registered. The base SetUp has to run first, since
// registration writes to the registry it prepares. A failed ASSERT in SetUp makes GoogleTest skip
// the test body, so tests may use module_ without a null check.
class PluginTest : public RegistryFile {
 protected:
  void SetUp() override {
    RegistryFile::SetUp();
    Result<Module*> m = Module::load(HALMORET_MODULE);
    ASSERT_TRUE(m) << toString(m.error());
    module_ = m.value();
    const Status registered = module_->registerServer();
    ASSERT_TRUE(registered) << toString(registered.error());
  }
  // Borrowed from Module::load; the fixture does not delete it.
  Module* module_ = nullptr;
};

TEST_F(PluginTest, RegistersEveryClassAndInterfaceOfTheTypeLibrary) {
  // The type library linked into the test is the yardstick for what the module wrote and the
  // registry file gives back.
  const TypeLibrary& expected = components::typeLibrary();
  Result<Registry> r = Registry::load(path());
  ASSERT_TRUE(r) << toString(r.error());
  const Registry& registry = r.value();

  // The lookups below find missing classes; this count also catches surplus ones.
  ASSERT_EQ(registry.classes().size(), expected.classes.size());
  for (const CoClassInfo& c : expected.classes) {
    const RegisteredClass* entry = registry.findByProgId(c.progId);
    ASSERT_NE(entry, nullptr) << c.progId;
    EXPECT_EQ(entry->clsid, c.clsid);
    EXPECT_EQ(entry->library, std::filesystem::canonical(HALMORET_MODULE).string());
    EXPECT_EQ(entry->threading, "Apartment");
    // The default interface comes first and the implemented ones follow in order, because the
    // entry's list is compared by position: a class implementing two more interfaces must have
    // three, with the default at index 0.
    std::vector<const InterfaceInfo*> exposed{c.defaultInterface};
    exposed.insert(exposed.end(), c.implemented.begin(), c.implemented.end());
    ASSERT_EQ(entry->interfaces.size(), exposed.size()) << c.progId;
    for (std::size_t i = 0; i < exposed.size(); ++i) {
      EXPECT_EQ(entry->interfaces[i], exposed[i]->iid);
      const RegisteredInterface* info = registry.findInterface(exposed[i]->iid);
      ASSERT_NE(info, nullptr) << exposed[i]->name;
      ASSERT_EQ(info->info.members.size(), exposed[i]->members.size());
      for (std::size_t m = 0; m < exposed[i]->members.size(); ++m)
        EXPECT_EQ(signature(info->info.members[m]), signature(exposed[i]->members[m]));
    }
  }

  const RegisteredTypeLibrary* library = findTypeLibrary(registry, expected.guid);
  ASSERT_NE(library, nullptr);
  // Name and version 1.2 are spelled out instead of taken from expected, so a changed version must
  // be changed here too.
  EXPECT_EQ(library->name, "Halmoret");
  EXPECT_EQ(library->major, 1);
  EXPECT_EQ(library->minor, 2);
  ASSERT_EQ(library->references.size(), expected.references.size());
  for (std::size_t i = 0; i < expected.references.size(); ++i)
    EXPECT_EQ(library->references[i].guid, expected.references[i].guid);
}

TEST_F(PluginTest, ClassIdUtilityGivesPublishersClsidFromTheRegistry) {
  refhost::HostComponents host;
  Result<ObjectPtr> utility = CreateObject(host::progid::ClassIdUtility);
  ASSERT_TRUE(utility);
  Result<Variant> id = utility.value()->invoke("GetClassID", {Arg::byValue(host::progid::Publisher)});
  ASSERT_TRUE(id) << toString(id.error());
  // Relies on Publisher being the third class of the type library; the next check fails if the
  // order changes.
  EXPECT_EQ(id.value().toString(), components::typeLibrary().classes.at(2).clsid);
  EXPECT_EQ(components::typeLibrary().classes.at(2).progId, host::progid::Publisher);
}

TEST_F(PluginTest, CreatesTheBehaviourlessClassesByProgId) {
  for (const char* progId : {host::progid::Publisher, host::progid::Subscriber}) {
    Result<ObjectPtr> object = CreateObject(progId);
    ASSERT_TRUE(object) << progId << ": " << toString(object.error());
    EXPECT_EQ(object.value()->interfaces().size(), 1u);
  }
  EXPECT_TRUE(CreateObject(host::progid::Publisher).value()->supports("_Publisher"));
}

TEST_F(PluginTest, UnregisterLeavesAnEmptyRegistry) {
  // SetUp has registered the module, so there are entries to remove. Interfaces and type libraries
  // must go along with the classes.
  ASSERT_TRUE(module_->unregisterServer());
  Result<Registry> r = Registry::load(path());
  ASSERT_TRUE(r);
  EXPECT_TRUE(r.value().classes().empty());
  EXPECT_TRUE(r.value().interfaces().empty());
  EXPECT_TRUE(r.value().typeLibraries().empty());

  Result<ObjectPtr> gone = CreateObject(host::progid::Subscriber);
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().number(), errc::CannotCreate);
  EXPECT_EQ(gone.error().description(), "Can't create object: no class is registered as \"Halmoret.Subscriber\"");
}

// The reference host registers the module at every start: the registry is
// written only when the module's entries are missing or different.
TEST_F(PluginTest, ReferenceHostWritesTheRegistryOnlyWhenItsEntriesAreMissingOrDifferent) {
  const std::string module = std::filesystem::canonical(HALMORET_MODULE).string();
  // The rows share one registry file and run in order. Each starts from the correct entries left
  // by SetUp or by the row before, and its before() then brings about the state to test.
  struct Row {
    const char* name;
    std::function<void()> before;
    bool written;
  } rows[] = {
      {"Unchanged", [] {}, false},
      {"Different",
       [&] {
         // Same classes but another library path, which must be enough to count as different.
         ASSERT_TRUE(Registry::update(path(), [](Registry& r) {
           r.addServer(components::typeLibrary(), "/elsewhere/libhalmoret.so");
         }));
       },
       true},
      {"Missing", [&] { std::filesystem::remove(path()); }, true},
  };
  // Identifies one writing of the file. A replaced file normally shows in the inode and one
  // rewritten in place in the modification time, which is joined into nanoseconds: 2 s and 5 ns
  // give 2000000005.
  auto stamp = [&] {
    struct stat file {};
    EXPECT_EQ(::stat(path().c_str(), &file), 0);
    return std::make_pair(file.st_ino, file.st_mtim.tv_nsec + file.st_mtim.tv_sec * 1'000'000'000LL);
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.before();
    const bool existed = std::filesystem::exists(path());
    // Without a file stat would fail, so a dummy pair stands in; the check below does not look at
    // it when existed is false.
    const auto old = existed ? stamp() : std::make_pair(ino_t{0}, 0LL);
    const Status registered = refhost::registerModule(HALMORET_MODULE, path());
    ASSERT_TRUE(registered) << toString(registered.error());
    // A file that was not there counts as written, so Missing gives true without comparing stamps.
    // For Unchanged both stamps must be equal.
    EXPECT_EQ(!existed || stamp() != old, row.written);
    const Registry after = Registry::load(path()).value();
    const RegisteredClass* entry = after.findByProgId(host::progid::Scannable);
    ASSERT_NE(entry, nullptr);
    // Whether or not the file was written, the entry must end up with this module's path; after
    // Different, /elsewhere must be gone.
    EXPECT_EQ(entry->library, module);
  }
}

}  // namespace
