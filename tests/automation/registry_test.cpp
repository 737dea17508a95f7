#include "automation/registry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "registry_file.h"

namespace {

using namespace halmoret::automation;
namespace fs = std::filesystem;

const InterfaceInfo& widgetInterface() {
  static const InterfaceInfo info{"_Widget", "{C0000000-0000-4000-8000-000000000001}",
                                  {{"Poke", {{"count", VarType::I2, true}, {"label", VarType::String}}}, {"Reset", {}}}};
  return info;
}

const InterfaceInfo& hostInterface() {
  static const InterfaceInfo info{"HostThing", "{C0000000-0000-4000-8000-000000000002}",
                                  {{"Tell", {{"what", VarType::I4}}}}};
  return info;
}

TypeLibrary widgetLibrary(const std::string& progId = "Test.Widget") {
  return {"Widgets", "{C0000000-0000-4000-8000-000000000000}", 3, 1,
          {standardLibrary(), {"Host", "{C0000000-0000-4000-8000-0000000000F0}"}},
          {{"Widget", progId, "{C0000000-0000-4000-8000-000000000011}", &widgetInterface(), {&hostInterface()}}}};
}

// ---- where the registry lives

struct PathCase {
  const char* name;
  std::optional<const char*> registry, dataHome, home;
  const char* expected;
};

class RegistryPathTest : public ::testing::TestWithParam<PathCase> {
 protected:
  void SetUp() override {
    for (const char* v : Variables)
      if (const char* value = std::getenv(v)) saved_.emplace_back(v, value);
  }
  void TearDown() override {
    for (const char* v : Variables) ::unsetenv(v);
    for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
  }
  static void set(const char* name, std::optional<const char*> value) {
    if (value) ::setenv(name, *value, 1);
    else ::unsetenv(name);
  }
  static constexpr const char* Variables[] = {"HALMORET_REGISTRY", "XDG_DATA_HOME", "HOME"};

 private:
  std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_P(RegistryPathTest, FollowsTheEnvironment) {
  const PathCase& c = GetParam();
  set("HALMORET_REGISTRY", c.registry);
  set("XDG_DATA_HOME", c.dataHome);
  set("HOME", c.home);
  Result<fs::path> path = Registry::defaultPath();
  ASSERT_TRUE(path) << toString(path.error());
  EXPECT_EQ(path.value(), fs::path(c.expected));
}

INSTANTIATE_TEST_SUITE_P(
    Registry, RegistryPathTest,
    ::testing::Values(
        PathCase{"OverrideWins", "/tmp/r.json", "/data", "/home/u", "/tmp/r.json"},
        PathCase{"DataHome", std::nullopt, "/data", "/home/u", "/data/halmoret/registry.json"},
        PathCase{"EmptyOverrideIsUnset", "", "/data", "/home/u", "/data/halmoret/registry.json"},
        PathCase{"HomeFallback", std::nullopt, std::nullopt, "/home/u", "/home/u/.local/share/halmoret/registry.json"},
        PathCase{"RelativeDataHomeIgnored", std::nullopt, "data", "/home/u",
                 "/home/u/.local/share/halmoret/registry.json"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegistryPathTest, WithoutAnyVariableFails) {
  set("HALMORET_REGISTRY", std::nullopt);
  set("XDG_DATA_HOME", std::nullopt);
  set("HOME", std::nullopt);
  Result<fs::path> path = Registry::defaultPath();
  ASSERT_FALSE(path);
  EXPECT_EQ(path.error().number(), errc::FileNotFound);
}

// ---- contents

class RegistryTest : public RegistryFile {
 protected:
  Registry load() {
    Result<Registry> r = Registry::load(path());
    if (!r) ADD_FAILURE() << toString(r.error());
    return std::move(r).value();
  }
};

TEST_F(RegistryTest, MissingFileIsAnEmptyRegistry) {
  Registry r = load();
  EXPECT_TRUE(r.classes().empty());
  EXPECT_TRUE(r.interfaces().empty());
  EXPECT_TRUE(r.typeLibraries().empty());
}

TEST_F(RegistryTest, SavedServerReadsBackWithItsInterfacesAndTypeLibrary) {
  Registry r = load();
  r.addServer(widgetLibrary(), "/opt/w/libwidget.so");
  ASSERT_TRUE(r.save());

  const Registry back = load();
  ASSERT_EQ(back.classes().size(), 1u);
  const RegisteredClass& c = back.classes()[0];
  EXPECT_EQ(c.progId, "Test.Widget");
  EXPECT_EQ(c.clsid, "{C0000000-0000-4000-8000-000000000011}");
  EXPECT_EQ(c.name, "Widget");
  EXPECT_EQ(c.library, "/opt/w/libwidget.so");
  EXPECT_EQ(c.threading, "Apartment");
  EXPECT_EQ(c.typeLibrary, widgetLibrary().guid);
  EXPECT_EQ(c.interfaces, (std::vector<std::string>{widgetInterface().iid, hostInterface().iid}));

  for (const InterfaceInfo* expected : {&widgetInterface(), &hostInterface()}) {
    const RegisteredInterface* i = back.findInterface(expected->iid);
    ASSERT_NE(i, nullptr) << expected->name;
    EXPECT_EQ(i->info.name, expected->name);
    EXPECT_EQ(i->library, "/opt/w/libwidget.so");
    ASSERT_EQ(i->info.members.size(), expected->members.size());
    for (std::size_t m = 0; m < expected->members.size(); ++m)
      EXPECT_EQ(signature(i->info.members[m]), signature(expected->members[m]));
  }

  const RegisteredTypeLibrary* t = back.findTypeLibrary(widgetLibrary().guid);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->name, "Widgets");
  EXPECT_EQ(t->major, 3);
  EXPECT_EQ(t->minor, 1);
  ASSERT_EQ(t->references.size(), 2u);
  EXPECT_EQ(t->references[0].guid, standardLibrary().guid);
  EXPECT_EQ(t->references[1].name, "Host");
}

TEST_F(RegistryTest, LaterRegistrationReplacesAndUnregisterRemovesOnlyItsOwn) {
  Registry r = load();
  r.addServer(widgetLibrary(), "/a/liba.so");
  r.addServer(widgetLibrary(), "/b/libb.so");
  ASSERT_EQ(r.classes().size(), 1u);
  EXPECT_EQ(r.findByProgId("Test.Widget")->library, "/b/libb.so");

  // /a no longer owns anything.
  EXPECT_EQ(r.removeServer("/a/liba.so"), 0u);
  EXPECT_NE(r.findByProgId("Test.Widget"), nullptr);
  EXPECT_NE(r.findInterface(widgetInterface().iid), nullptr);
  EXPECT_NE(r.findTypeLibrary(widgetLibrary().guid), nullptr);

  EXPECT_EQ(r.removeServer("/b/libb.so"), 1u);
  EXPECT_TRUE(r.classes().empty());
  EXPECT_TRUE(r.interfaces().empty());
  EXPECT_TRUE(r.typeLibraries().empty());
}

TEST_F(RegistryTest, ClassReregisteredUnderAnotherProgIdKeepsOneEntry) {
  Registry r = load();
  r.addServer(widgetLibrary("Test.Widget"), "/a/liba.so");
  r.addServer(widgetLibrary("Test.Widget2"), "/a/liba.so");
  ASSERT_EQ(r.classes().size(), 1u);
  EXPECT_EQ(r.classes()[0].progId, "Test.Widget2");
}

TEST_F(RegistryTest, SaveCreatesTheDirectoryAndLeavesNoTemporaryFile) {
  const fs::path dir = path().parent_path() / (path().filename().string() + ".d");
  fs::remove_all(dir);
  Result<Registry> r = Registry::load(dir / "sub" / "registry.json");
  ASSERT_TRUE(r);
  r.value().addServer(widgetLibrary(), "/a/liba.so");
  ASSERT_TRUE(r.value().save());
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(dir / "sub")) files.push_back(e.path().filename().string());
  EXPECT_EQ(files, std::vector<std::string>{"registry.json"});
  fs::remove_all(dir);
}

TEST_F(RegistryTest, FailedSaveReportsTheFileAndLeavesNoTemporaryFile) {
  Registry r = load();
  // A directory where the file should be: the rename cannot replace it.
  fs::create_directory(path());
  const Status saved = r.save();
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().number(), errc::Failed);
  EXPECT_EQ(saved.error().description(), "Can't write registry " + path().string() + ": Is a directory");
  for (const auto& e : fs::directory_iterator(path().parent_path()))
    EXPECT_EQ(e.path().filename().string().find("." + path().filename().string() + "."), std::string::npos)
        << e.path();
  fs::remove(path());
}

TEST_F(RegistryTest, DirectoryInPlaceOfTheFileCannotBeRead) {
  fs::create_directory(path());
  Result<Registry> r = Registry::load(path());
  fs::remove(path());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().number(), errc::FileNotFound);
  EXPECT_EQ(r.error().description(), "Can't read registry " + path().string() + ": not a regular file");
}

struct MalformedCase {
  const char* name;
  const char* text;
  const char* problem;
};

class MalformedRegistryTest : public RegistryFile, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(MalformedRegistryTest, IsABadFileFormatErrorNamingFileAndProblem) {
  write(GetParam().text);
  Result<Registry> r = Registry::load(path());
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().number(), errc::BadFileFormat);
  EXPECT_EQ(r.error().description(), "Bad file format: registry " + path().string() + ": " + GetParam().problem);
}

INSTANTIATE_TEST_SUITE_P(
    Registry, MalformedRegistryTest,
    ::testing::Values(
        MalformedCase{"Empty", "",
                      "not JSON: parse error at line 1, column 1: syntax error while parsing value - "
                      "unexpected end of input; expected '[', '{', or a literal"},
        MalformedCase{"Truncated", R"({"format": 1, "classes": [)",
                      "not JSON: parse error at line 1, column 27: syntax error while parsing value - "
                      "unexpected end of input; "
                      "expected '[', '{', or a literal"},
        MalformedCase{"NotAnObject", "[]", "not a JSON object"},
        MalformedCase{"NoFormat", R"({"classes": [], "interfaces": [], "typeLibraries": []})",
                      "\"format\" is missing or not a number"},
        MalformedCase{"FutureFormat", R"({"format": 2, "classes": [], "interfaces": [], "typeLibraries": []})",
                      "format 2 is not supported"},
        MalformedCase{"NoClasses", R"({"format": 1, "interfaces": [], "typeLibraries": []})",
                      "\"classes\" is missing or not an array"},
        MalformedCase{"ClassNotAnObject", R"({"format": 1, "classes": [7], "interfaces": [], "typeLibraries": []})",
                      "classes[0]: not an object"},
        MalformedCase{"ProgIdNotAString",
                      R"({"format": 1, "interfaces": [], "typeLibraries": [], "classes": [{"clsid": "{X}",
                          "progId": 5, "name": "A", "library": "/a", "threading": "Apartment",
                          "typeLibrary": "{T}", "interfaces": []}]})",
                      "classes[0]: \"progId\" is missing or not a string"},
        MalformedCase{"UnknownParamType",
                      R"({"format": 1, "classes": [], "typeLibraries": [], "interfaces": [{"iid": "{I}",
                          "name": "_A", "library": "/a", "members": [{"name": "M", "params": [
                          {"name": "n", "type": "i8", "byRef": false}]}]}]})",
                      "interfaces[0].members[0].params[0]: unknown type \"i8\""},
        MalformedCase{"BadVersion",
                      R"({"format": 1, "classes": [], "interfaces": [], "typeLibraries": [{"guid": "{T}",
                          "name": "L", "version": "1.x", "library": "/a", "references": []}]})",
                      "typeLibraries[0]: version \"1.x\" is not MAJOR.MINOR"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
