/*
 * Checks that a module's classes can be registered, created, looked up and removed, and that
 * failures reach the caller of CreateObject with the right number and text. A test either lets the
 * fake module write its own entries to the registry at path() or writes a hand-made one, then goes
 * through CreateObject or ClsidFromProgId as a host would. The process class table outlives a
 * single test, so a test that adds a class to it takes the class out again before its next ASSERT
 * can end the test.
 */
#include <halmoret/automation/module.h>

#include <gtest/gtest.h>

#include <halmoret/automation/class_table.h>
#include <halmoret/automation/registry.h>
#include "fakes/fake_ids.h"
#include "registry_file.h"

namespace {

using namespace halmoret::automation;
namespace fs = std::filesystem;

// A registry with one class served by the module at `library`.
std::string registryWith(const std::string& library, const char* progId = fake::ThingProgId,
                         const char* clsid = fake::ThingClsid) {
  // The values are pasted into the JSON unescaped, so they must not contain quotes or backslashes.
  // The class names a type library {T} that the empty typeLibraries list does not have; creation
  // must get as far as the module all the same.
  return std::string(R"({"format": 1, "interfaces": [], "typeLibraries": [], "classes": [{"clsid": ")") + clsid +
         R"(", "progId": ")" + progId + R"(", "name": "Thing", "library": ")" + library +
         R"(", "threading": "Apartment", "typeLibrary": "{T}", "interfaces": []}]})";
}

class ModuleTest : public RegistryFile {
 protected:
  // Throws instead of using ASSERT_TRUE, which works only in functions returning void. Loading
  // again gives the same Module, so tests may call this as often as they like.
  Module& fakeServer() {
    Result<Module*> m = Module::load(FAKE_SERVER);
    if (!m) throw m.error();
    return *m.value();
  }
  // A failed ASSERT here leaves only this helper; the calling test is marked as failed but goes
  // on.
  void registerFake() { ASSERT_TRUE(fakeServer().registerServer()); }
};

TEST_F(ModuleTest, RegisteredModuleIsLoadedOnceAndCreatesItsClasses) {
  registerFake();
  Result<ObjectPtr> thing = CreateObject(fake::ThingProgId);
  ASSERT_TRUE(thing) << toString(thing.error());
  // Passed by reference because Twice writes its result into the argument: 21 goes in and 42 comes
  // out, still as a 16-bit value.
  Variant n = std::int16_t{21};
  ASSERT_TRUE(thing.value()->invoke("Twice", {Arg::byRef(n)}));
  EXPECT_EQ(n, Variant(std::int16_t{42}));

  Result<Module*> again = Module::load(FAKE_SERVER);
  ASSERT_TRUE(again);
  EXPECT_EQ(again.value(), &fakeServer());
}

TEST_F(ModuleTest, RegistrationRecordsTheModulesAbsolutePath) {
  registerFake();
  Result<Registry> r = Registry::load(path());
  ASSERT_TRUE(r);
  const RegisteredClass* c = r.value().findByProgId(fake::ThingProgId);
  ASSERT_NE(c, nullptr);
  // The path is compared in canonical form, so FAKE_SERVER itself may contain links or dot
  // segments.
  EXPECT_EQ(c->library, fs::canonical(FAKE_SERVER).string());
  EXPECT_EQ(c->clsid, fake::ThingClsid);
  ASSERT_NE(findTypeLibrary(r.value(), fake::LibraryGuid), nullptr);
  EXPECT_EQ(findTypeLibrary(r.value(), fake::LibraryGuid)->minor, 5);
}

TEST_F(ModuleTest, ClsidFromProgIdFallsBackToTheRegistry) {
  registerFake();
  Result<std::string> clsid = ClsidFromProgId(fake::ThingProgId);
  ASSERT_TRUE(clsid) << toString(clsid.error());
  EXPECT_EQ(clsid.value(), fake::ThingClsid);
}

TEST_F(ModuleTest, ProcessTableComesBeforeTheRegistry) {
  registerFake();
  struct Local final : Object {};
  // Uses the registered ProgID with a different CLSID and an object without _Thing, so both the
  // lookup and the created object show which source was used.
  ClassTable::process().add({fake::ThingProgId, "{LOCAL}", [] { return std::make_shared<Local>(); }});
  EXPECT_EQ(ClsidFromProgId(fake::ThingProgId).value(), "{LOCAL}");
  Result<ObjectPtr> object = CreateObject(fake::ThingProgId);
  // Removed before the ASSERT below, which could otherwise return early and leave {LOCAL} in the
  // way of later tests.
  ClassTable::process().remove(fake::ThingProgId);
  ASSERT_TRUE(object);
  EXPECT_FALSE(object.value()->supports("_Thing"));
}

// The module's objects use the host's runtime: one class table per process.
TEST_F(ModuleTest, ModuleObjectsSeeTheHostsClassTable) {
  registerFake();
  // HostClsid asks only for the CLSID, so the factory has nothing real to make. If the module had
  // a class table of its own, {HOST} would not be found there.
  ClassTable::process().add({fake::HostProgId, "{HOST}", [] { return ObjectPtr(); }});
  Result<Variant> clsid = CreateObject(fake::ThingProgId).value()->invoke("HostClsid", {});
  ClassTable::process().remove(fake::HostProgId);
  ASSERT_TRUE(clsid) << toString(clsid.error());
  EXPECT_EQ(clsid.value(), Variant("{HOST}"));
}

TEST_F(ModuleTest, CanUnloadOnlyWhenNoObjectIsAlive) {
  registerFake();
  ObjectPtr first = CreateObject(fake::ThingProgId).value();
  ObjectPtr second = CreateObject(fake::ThingProgId).value();
  EXPECT_FALSE(fakeServer().canUnloadNow());
  // With one of two objects gone the module must still refuse, so it has to count its objects and
  // not just note the last release.
  first.reset();
  EXPECT_FALSE(fakeServer().canUnloadNow());
  second.reset();
  EXPECT_TRUE(fakeServer().canUnloadNow());
}

TEST_F(ModuleTest, UnregisterRemovesTheModulesClasses) {
  registerFake();
  // Another module's entry survives.
  static const InterfaceInfo other{"_Other", "{OI}", {}};
  ASSERT_TRUE(Registry::update(path(), [](Registry& r) {
    r.addServer({"Other", "{O}", 1, 0, {}, {{"Other", "Other.Thing", "{OC}", &other, {}}}}, "/other/lib.so");
  }));

  ASSERT_TRUE(fakeServer().unregisterServer());
  Result<ObjectPtr> thing = CreateObject(fake::ThingProgId);
  ASSERT_FALSE(thing);
  // With the entry gone the text has no "registered in" part, unlike the load failures below,
  // where an entry was found but could not be used.
  EXPECT_EQ(thing.error().number(), errc::CannotCreate);
  EXPECT_EQ(thing.error().description(), "Can't create object: no class is registered as \"Fake.Thing\"");
  // Only looked up, not created, since /other/lib.so is just a made-up path in the entry.
  EXPECT_EQ(ClsidFromProgId("Other.Thing").value(), "{OC}");
}

// ---- every way loading or creating can fail

struct FailureCase {
  // Becomes part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  std::string library;
  // Used both for the registry entry and for the CreateObject call, so the lookup succeeds and the
  // failure comes from a later step.
  const char* progId;
  const char* clsid;
  std::int32_t number;
  std::string reason;  // after "Can't create object "P" registered in FILE: "
};

// RegistryFile is already a test fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class LoadFailureTest : public RegistryFile, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(LoadFailureTest, GivesTheReasonAndKeepsTheHostRunning) {
  const FailureCase& c = GetParam();
  // The registry is written by hand because most of these modules could not register themselves,
  // or would not list the class asked for.
  write(registryWith(c.library, c.progId, c.clsid));
  Result<ObjectPtr> object = CreateObject(c.progId);
  ASSERT_FALSE(object);
  EXPECT_EQ(object.error().number(), c.number);
  EXPECT_EQ(object.error().description(),
            "Can't create object \"" + std::string(c.progId) + "\" registered in " + path().string() + ": " + c.reason);
}

const std::string NoSuchModule = "/nonexistent/halmoret/libmissing.so";

// Each module gets past the checks before the one it is meant to fail. FAKE_NO_ENTRY, for
// instance, reports the right ABI version and so fails only for its missing class-object entry
// point. In FactoryRefusesClass the text after the module's path is what the module wrote into the
// caller's buffer, and CreationFails keeps the errc::Failed thrown by the factory instead of
// turning it into CannotCreate.
INSTANTIATE_TEST_SUITE_P(
    Module, LoadFailureTest,
    ::testing::Values(
        FailureCase{"MissingFile", NoSuchModule, fake::ThingProgId, fake::ThingClsid, errc::FileNotFound,
                    "module " + NoSuchModule +
                        ": file not found; `halmoret-register --prune` removes the entries of modules that are gone"},
        FailureCase{"RelativePath", "libfake_server.so", fake::ThingProgId, fake::ThingClsid, errc::InvalidCall,
                    "module libfake_server.so: the path is relative; only absolute paths are loaded"},
        FailureCase{"NotARegularFile", "/dev/zero", fake::ThingProgId, fake::ThingClsid, errc::BadFileFormat,
                    "module /dev/zero: not a module: not a regular file"},
        FailureCase{"OtherAbiVersion", FAKE_OTHER_ABI, fake::ThingProgId, fake::ThingClsid, errc::CannotCreate,
                    std::string("module ") + FAKE_OTHER_ABI + ": built for runtime ABI version " +
                        std::to_string(RuntimeAbiVersion + 1) + ", but this runtime is ABI version " +
                        std::to_string(RuntimeAbiVersion)},
        FailureCase{"BuiltBeforeTheAbiGuard", FAKE_WITHOUT_ABI, fake::ThingProgId, fake::ThingClsid,
                    errc::CannotCreate,
                    std::string("module ") + FAKE_WITHOUT_ABI +
                        ": no entry point halmoret_abi_version: built for an older runtime than ABI version " +
                        std::to_string(RuntimeAbiVersion)},
        FailureCase{"NoEntryPoint", FAKE_NO_ENTRY, fake::ThingProgId, fake::ThingClsid, errc::CannotCreate,
                    std::string("module ") + FAKE_NO_ENTRY + ": no entry point halmoret_get_class_object"},
        FailureCase{"FactoryRefusesClass", FAKE_REFUSING, fake::ThingProgId, fake::ThingClsid, errc::CannotCreate,
                    std::string("module ") + FAKE_REFUSING + ": class " + fake::ThingClsid + " is not available"},
        FailureCase{"ClassNotInModule", FAKE_SERVER, "Fake.Stranger", "{F0000000-0000-4000-8000-0000000000FF}",
                    errc::CannotCreate,
                    std::string("module ") + FAKE_SERVER +
                        ": class {F0000000-0000-4000-8000-0000000000FF} is not offered by this module"},
        FailureCase{"CreationFails", FAKE_SERVER, fake::FailingProgId, fake::FailingClsid, errc::Failed,
                    std::string("module ") + FAKE_SERVER + ": Fake.Failing refuses to start"}),
    [](const auto& info) { return std::string(info.param.name); });

// Not a row of the table above, because the file is made next to the test's own registry and its
// path is known only while the test runs.
TEST_F(ModuleTest, FileThatIsNoModuleIsABadFileFormat) {
  const fs::path notModule = path().string() + ".not-a-module.so";
  std::ofstream(notModule) << "not a shared library\n";
  write(registryWith(notModule.string()));
  Result<ObjectPtr> object = CreateObject(fake::ThingProgId);
  // Removed before the first ASSERT so that a failure does not leave the file behind.
  fs::remove(notModule);
  ASSERT_FALSE(object);
  EXPECT_EQ(object.error().number(), errc::BadFileFormat);
  const std::string prefix = "Can't create object \"Fake.Thing\" registered in " + path().string() + ": module " +
                             notModule.string() + ": cannot be loaded: ";
  // Only the start is compared; the reason after "cannot be loaded: " is left open.
  EXPECT_EQ(object.error().description().substr(0, prefix.size()), prefix);
}

// Here "classes" is an object where an array is required. Creation and lookup must give the same
// error, without the "Can't create object" prefix, as the registry fails before any entry is
// found.
TEST_F(ModuleTest, MalformedRegistryFailsCreationAndLookupNamingTheFile) {
  write(R"({"format": 1, "classes": {}})");
  const std::string expected =
      "Bad file format: registry " + path().string() + ": \"classes\" is missing or not an array";
  Result<ObjectPtr> object = CreateObject(fake::ThingProgId);
  ASSERT_FALSE(object);
  EXPECT_EQ(object.error().number(), errc::BadFileFormat);
  EXPECT_EQ(object.error().description(), expected);
  Result<std::string> clsid = ClsidFromProgId(fake::ThingProgId);
  ASSERT_FALSE(clsid);
  EXPECT_EQ(clsid.error().number(), errc::BadFileFormat);
  EXPECT_EQ(clsid.error().description(), expected);
}

}  // namespace
