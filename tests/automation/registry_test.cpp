/*
 * Tests the automation registry through its file: how its path follows from the environment, what
 * a registration stores, when the file is written or read again, and which files are refused. Most
 * tests describe a server with widgetLibrary(), enter it by addServer(), usually inside
 * Registry::update(), and check the outcome through load(), Registry::current() or the file
 * itself. Registry::current() answers from a copy kept for the whole process and finds its file
 * through HALMORET_REGISTRY, so a test that points the variable elsewhere has to set it back.
 * Changes by other programs are played by forked children, because a write made in this process
 * would not show that the kept copy notices foreign ones.
 */
#include <halmoret/automation/registry.h>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <functional>
#include <optional>
#include <thread>

#include "automation/registry_cache_p.h"
#include "automation/registry_format_p.h"
#include "registry_file.h"

namespace {

using namespace halmoret::automation;
namespace fs = std::filesystem;

// The static gives the description one address for the life of the process, which widgetLibrary()
// relies on when it stores a pointer to it. Poke has one parameter with the trailing flag set and
// one without, and Reset has none, so comparing signatures covers all three shapes.
const InterfaceInfo& widgetInterface() {
  static const InterfaceInfo info{"_Widget", "{C0000000-0000-4000-8000-000000000001}",
                                  {{"Poke", {{"count", VarType::I2, true}, {"label", VarType::String}}}, {"Reset", {}}}};
  return info;
}

// A second interface of the same class. It goes into the class's list of further interfaces, so
// the tests can tell whether those are registered as well as the main one.
const InterfaceInfo& hostInterface() {
  static const InterfaceInfo info{"HostThing", "{C0000000-0000-4000-8000-000000000002}",
                                  {{"Tell", {{"what", VarType::I4}}}}};
  return info;
}

// Just the ProgID varies between calls; the GUIDs of library, class and interfaces stay the same.
// Two calls with different ProgIDs therefore describe one class registered again, not two classes.
// The version is 3.1, with unequal halves, so that swapping major and minor would show.
TypeLibrary widgetLibrary(const std::string& progId = "Test.Widget") {
  return {"Widgets", "{C0000000-0000-4000-8000-000000000000}", 3, 1,
          {standardLibrary(), {"Host", "{C0000000-0000-4000-8000-0000000000F0}"}},
          {{"Widget", progId, "{C0000000-0000-4000-8000-000000000011}", &widgetInterface(), {&hostInterface()}}}};
}

// ---- where the registry lives

struct PathCase {
  // Becomes the last part of the test's name, as in
  // Registry/RegistryPathTest.FollowsTheEnvironment/OverrideWins, so it must be unique among the
  // rows and made of letters, digits and underscores.
  const char* name;
  // nullopt removes the variable, while "" sets it to an empty value; the two are different cases
  // and both occur in the rows.
  std::optional<const char*> registry, dataHome, home;
  const char* expected;
};

// Keeps the tests' changes to the environment from reaching later tests in the same process:
// SetUp() records the variables, TearDown() puts them back.
class RegistryPathTest : public ::testing::TestWithParam<PathCase> {
 protected:
  // The values are copied into strings because a pointer from getenv() may go stale once setenv()
  // changes the variable. A variable that is not set is not recorded.
  void SetUp() override {
    for (const char* v : Variables)
      if (const char* value = std::getenv(v)) saved_.emplace_back(v, value);
  }
  // All are removed first and then the recorded ones set again, so a variable that was unset
  // before the test ends up unset, even if the test gave it a value.
  void TearDown() override {
    for (const char* v : Variables) ::unsetenv(v);
    for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
  }
  static void set(const char* name, std::optional<const char*> value) {
    if (value) ::setenv(name, *value, 1);
    else ::unsetenv(name);
  }
  // Must name each variable the tests change through set(); one left out would keep the test's
  // value after TearDown().
  static constexpr const char* Variables[] = {"HALMORET_REGISTRY", "XDG_DATA_HOME", "HOME"};

 private:
  std::vector<std::pair<std::string, std::string>> saved_;
};

// All three variables are set or removed for each row, so the result does not depend on the
// environment the tests were started in.
TEST_P(RegistryPathTest, FollowsTheEnvironment) {
  const PathCase& c = GetParam();
  set("HALMORET_REGISTRY", c.registry);
  set("XDG_DATA_HOME", c.dataHome);
  set("HOME", c.home);
  Result<fs::path> path = Registry::defaultPath();
  // Has to be an ASSERT: the next line takes value(), which is there only on success.
  ASSERT_TRUE(path) << toString(path.error());
  EXPECT_EQ(path.value(), fs::path(c.expected));
}

// The rows fix the order of precedence: HALMORET_REGISTRY, then XDG_DATA_HOME, then HOME with
// .local/share added. The override is taken as the file itself, the other two as folders below
// which halmoret/registry.json is appended. A relative XDG_DATA_HOME such as "data" is passed over
// in favour of HOME, whereas a relative override is an error, as the failure rows below show.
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

struct PathFailureCase {
  const char* name;
  std::optional<const char*> registry, dataHome, home;
  std::int32_t number;
  // Compared in full, so a change to the wording of these messages has to be made here too.
  const char* description;
};

// Derives from the path fixture for saving and restoring the variables. Its test is a TEST_F that
// loops over its own rows, so there is no parameter and GetParam() must not be called in it.
class RegistryPathFailureTest : public RegistryPathTest {};

TEST_F(RegistryPathFailureTest, IsRefusedWithTheReason) {
  const PathFailureCase rows[] = {
      {"NoVariable", std::nullopt, std::nullopt, std::nullopt, errc::FileNotFound,
       "File not found: no registry, as neither HALMORET_REGISTRY, XDG_DATA_HOME nor HOME is set"},
      {"RelativeOverride", "my/registry.json", "/data", "/home/u", errc::InvalidCall,
       "registry my/registry.json (HALMORET_REGISTRY): the path is relative; only absolute paths are used"},
  };
  // Each row sets or removes all three variables, so nothing carries over from the row before. The
  // row's name is added to the messages because the loop runs as a single test.
  for (const PathFailureCase& c : rows) {
    set("HALMORET_REGISTRY", c.registry);
    set("XDG_DATA_HOME", c.dataHome);
    set("HOME", c.home);
    Result<fs::path> path = Registry::defaultPath();
    ASSERT_FALSE(path) << c.name;
    EXPECT_EQ(path.error().number(), c.number) << c.name;
    EXPECT_EQ(path.error().description(), c.description) << c.name;
  }
}

// ---- contents

class RegistryTest : public RegistryFile {
 protected:
  // Reports a failure with ADD_FAILURE because the ASSERT macros return without a value and so
  // can't be used in a function that returns one.
  Registry load() {
    Result<Registry> r = Registry::load(path());
    if (!r) ADD_FAILURE() << toString(r.error());
    return std::move(r).value();
  }
};

// A registry that was never written is a normal state, not an error: loading succeeds and gives
// three empty lists.
TEST_F(RegistryTest, MissingFileIsAnEmptyRegistry) {
  Registry r = load();
  EXPECT_TRUE(r.classes().empty());
  EXPECT_TRUE(r.interfaces().empty());
  EXPECT_TRUE(r.typeLibraries().empty());
}

TEST_F(RegistryTest, WrittenServerReadsBackWithItsInterfacesAndTypeLibrary) {
  ASSERT_TRUE(Registry::update(path(), [](Registry& r) { r.addServer(widgetLibrary(), "/opt/w/libwidget.so"); }));

  const Registry back = load();
  ASSERT_EQ(back.classes().size(), 1u);
  const RegisteredClass& c = back.classes()[0];
  EXPECT_EQ(c.progId, "Test.Widget");
  EXPECT_EQ(c.clsid, "{C0000000-0000-4000-8000-000000000011}");
  EXPECT_EQ(c.name, "Widget");
  // The module's path is not part of the TypeLibrary; it is the second argument of addServer() and
  // is stored with the class, and below with each interface.
  EXPECT_EQ(c.library, "/opt/w/libwidget.so");
  // widgetLibrary() says nothing about threading, so this value is supplied by the registration
  // itself.
  EXPECT_EQ(c.threading, "Apartment");
  EXPECT_EQ(c.typeLibrary, widgetLibrary().guid);
  // Order counts in this comparison: the class's main interface comes first, then the further
  // ones.
  EXPECT_EQ(c.interfaces, (std::vector<std::string>{widgetInterface().iid, hostInterface().iid}));

  for (const InterfaceInfo* expected : {&widgetInterface(), &hostInterface()}) {
    const RegisteredInterface* i = back.findInterface(expected->iid);
    // Stops the test here, since the lines below dereference the pointer.
    ASSERT_NE(i, nullptr) << expected->name;
    EXPECT_EQ(i->info.name, expected->name);
    EXPECT_EQ(i->library, "/opt/w/libwidget.so");
    // The sizes must agree before the loop below uses one index for both lists.
    ASSERT_EQ(i->info.members.size(), expected->members.size());
    for (std::size_t m = 0; m < expected->members.size(); ++m)
      EXPECT_EQ(signature(i->info.members[m]), signature(expected->members[m]));
  }

  const RegisteredTypeLibrary* t = findTypeLibrary(back, widgetLibrary().guid);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->name, "Widgets");
  EXPECT_EQ(t->major, 3);
  EXPECT_EQ(t->minor, 1);
  ASSERT_EQ(t->references.size(), 2u);
  EXPECT_EQ(t->references[0].guid, standardLibrary().guid);
  EXPECT_EQ(t->references[1].name, "Host");
}

// Removal goes by the module's path, and a registration under a new path takes the entries over
// from the old one.
TEST_F(RegistryTest, LaterRegistrationReplacesAndUnregisterRemovesOnlyItsOwn) {
  Registry r = load();
  r.addServer(widgetLibrary(), "/a/liba.so");
  r.addServer(widgetLibrary(), "/b/libb.so");
  ASSERT_EQ(r.classes().size(), 1u);
  // Both calls register the same GUIDs, so the second replaces the class entry, and the path
  // changes from /a/liba.so to /b/libb.so without a second entry appearing.
  EXPECT_EQ(r.findByProgId("Test.Widget")->library, "/b/libb.so");

  // /a no longer owns anything.
  EXPECT_EQ(r.removeServer("/a/liba.so"), 0u);
  // Interfaces and type libraries must have changed hands along with the class; had they stayed
  // with /a/liba.so, the removal above would have taken them away.
  EXPECT_NE(r.findByProgId("Test.Widget"), nullptr);
  EXPECT_NE(r.findInterface(widgetInterface().iid), nullptr);
  EXPECT_NE(findTypeLibrary(r, widgetLibrary().guid), nullptr);

  // The result is 1 although a class, two interfaces and a type library disappear, so it is not a
  // count of all the entries removed.
  EXPECT_EQ(r.removeServer("/b/libb.so"), 1u);
  EXPECT_TRUE(r.classes().empty());
  EXPECT_TRUE(r.interfaces().empty());
  EXPECT_TRUE(r.typeLibraries().empty());
}

// The CLSID is the same in both calls and the ProgID is not, so this shows that a class is
// recognised by its CLSID. Matching by ProgID would leave two entries.
TEST_F(RegistryTest, ClassReregisteredUnderAnotherProgIdKeepsOneEntry) {
  Registry r = load();
  r.addServer(widgetLibrary("Test.Widget"), "/a/liba.so");
  r.addServer(widgetLibrary("Test.Widget2"), "/a/liba.so");
  ASSERT_EQ(r.classes().size(), 1u);
  EXPECT_EQ(r.classes()[0].progId, "Test.Widget2");
}

TEST_F(RegistryTest, UpdateCreatesPrivateFoldersAndLeavesOnlyTheRegistryAndItsLock) {
  // Neither "a" nor "b" exists yet, so update() has to create both levels.
  const fs::path file = folder() / "a" / "b" / "registry.json";
  const Status saved = Registry::update(file, [](Registry& r) { r.addServer(widgetLibrary(), "/a/liba.so"); });
  ASSERT_TRUE(saved) << toString(saved.error());
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(file.parent_path())) files.push_back(e.path().filename().string());
  // Directory iteration has no defined order, so the names are sorted before they are compared
  // with the exact list. An exact list also catches temporary files under names the test does not
  // know.
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"registry.json", "registry.json.lock"}));
  // Private whatever the umask, so that the registry passes its own trust checks.
  for (const fs::path& created : {folder() / "a", folder() / "a" / "b"})
    EXPECT_EQ(fs::status(created).permissions(), fs::perms::owner_all) << created;
  EXPECT_NE(Registry::load(file).value().findByProgId("Test.Widget"), nullptr);
}

// A full disk or a file size limit stops the write: the registry stays as it
// was and no staging file is left.
TEST_F(RegistryTest, FailedWriteIsAnAccessErrorNamingTheFileAndLeavesNoStagingFile) {
  write(R"({"format": 1, "classes": [], "interfaces": [], "typeLibraries": []})");
  const std::string before = read();
  // Runs in a child because the size limit and the ignored signal apply to a whole process and
  // would otherwise hold for the tests that follow.
  const std::string failed = inChild([&] {
    // 64 bytes is less than two GUID strings of 38 characters, so the new registry can't fit.
    // Going past the limit raises SIGXFSZ, which ends a process by default; with the signal
    // ignored the write fails with EFBIG instead, whose text "File too large" is expected below.
    const rlimit small{64, 64};
    ::signal(SIGXFSZ, SIG_IGN);
    ::setrlimit(RLIMIT_FSIZE, &small);
    return outcome(Registry::update(path(), [](Registry& r) { r.addServer(widgetLibrary(), "/a/liba.so"); }));
  });
  EXPECT_EQ(failed, "error 75: Can't write registry " + path().string() + ": File too large");
  EXPECT_EQ(read(), before);
  // For a registry called registry.json this looks for ".registry.json." in each name. The lock
  // file registry.json.lock has no leading dot and does not match.
  for (const auto& e : fs::directory_iterator(folder()))
    EXPECT_EQ(e.path().filename().string().find("." + path().filename().string() + "."), std::string::npos)
        << e.path();
}

// A writer killed between naming its finished file and the rename, or
// killed while writing where the file system has no unnamed files, leaves
// this file; the next writer removes it, even when it has nothing to write.
TEST_F(RegistryTest, NextUpdateRemovesADeadWritersTemporaryFile) {
  const fs::path stale = folder() / ".registry.json.new";
  auto add = [](Registry& r) { r.addServer(widgetLibrary(), "/a/liba.so"); };
  // In the first pass there is no registry yet and the update writes one. In the second the same
  // registration changes nothing, so the leftover must go without a write taking place.
  for (const char* when : {"writing", "unchanged"}) {
    std::ofstream(stale) << "half a registry";
    const Status updated = Registry::update(path(), add);
    ASSERT_TRUE(updated) << when << ": " << toString(updated.error());
    EXPECT_FALSE(fs::exists(stale)) << when;
    EXPECT_NE(load().findByProgId("Test.Widget"), nullptr) << when;
  }
}

TEST_F(RegistryTest, UpdateWritesOnlyWhenTheRegistryChanges) {
  auto add = [](Registry& r) { r.addServer(widgetLibrary(), "/a/liba.so"); };
  ASSERT_TRUE(Registry::update(path(), add));
  // A write puts a new file in place by renaming, so the inode number tells whether one took
  // place, even when the text came out the same or the times are too coarse to differ.
  const auto inode = [&] {
    struct stat file {};
    EXPECT_EQ(::stat(path().c_str(), &file), 0);
    return file.st_ino;
  };
  const ino_t first = inode();
  ASSERT_TRUE(Registry::update(path(), add));
  EXPECT_EQ(inode(), first) << "an unchanged registry was written again";
  ASSERT_TRUE(Registry::update(path(), [](Registry& r) { r.removeServer("/a/liba.so"); }));
  // The new file is made while the old one still exists, so the two can't share an inode number.
  EXPECT_NE(inode(), first);
  EXPECT_TRUE(load().classes().empty());
}

// Registration moves a module's entries to the end: the same entries in
// another order are the same registry, not written again.
TEST_F(RegistryTest, EntriesInAnotherOrderAreNotWrittenAgain) {
  const auto addA = [](Registry& r) { r.addServer(widgetLibrary("Test.A"), "/a/liba.so"); };
  // Static because the type library holds a pointer to it, and because a lambda without captures
  // can still name a static local.
  static const InterfaceInfo other{"_Other", "{C0000000-0000-4000-8000-0000000000B1}", {}};
  const auto addB = [](Registry& r) {
    r.addServer({"Others", "{C0000000-0000-4000-8000-0000000000B0}", 1, 0, {},
                 {{"Other", "Test.B", "{C0000000-0000-4000-8000-0000000000B2}", &other, {}}}},
                "/b/libb.so");
  };
  // After the first two updates the file lists Test.A, then Test.B. Registering A again gives
  // Test.B, then Test.A in memory, which has to compare equal to the file for the inode to stay
  // the same.
  ASSERT_TRUE(Registry::update(path(), addA));
  ASSERT_TRUE(Registry::update(path(), addB));
  const std::string text = read();
  struct stat before {};
  ASSERT_EQ(::stat(path().c_str(), &before), 0);
  ASSERT_TRUE(Registry::update(path(), addA));
  struct stat after {};
  ASSERT_EQ(::stat(path().c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the registry was written again";
  EXPECT_EQ(read(), text);
}

// The size limit is checked before reading: a larger file is not read. Its
// value, large enough for a million classes, is tried on a sparse file; the
// reading at the limit and past it under a smaller limit.
TEST_F(RegistryTest, RegistryLargerThanTheLimitIsRefusedAndOneAtTheLimitRead) {
  // Builds the expected message from the size found and the limit in force, since the test runs
  // into two different limits.
  auto refusal = [&](std::size_t size, std::size_t limit) {
    return "Bad file format: registry " + path().string() + ": it is " + std::to_string(size) +
           " bytes, more than the " + std::to_string(limit) + " a registry may have";
  };
  write("");
  // Growing the empty file leaves a hole, so one byte past the real limit costs hardly any disk
  // space.
  fs::resize_file(path(), Registry::MaxFileSize + 1);
  const Result<Registry> over = Registry::load(path());
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error().number(), errc::BadFileFormat);
  EXPECT_EQ(over.error().description(), refusal(Registry::MaxFileSize + 1, Registry::MaxFileSize));

  constexpr std::size_t Limit = 1u << 20;
  setLargestFile(Limit);
  const std::string registry = R"({"format": 1, "classes": [], "interfaces": [], "typeLibraries": []})";
  // Blanks after the JSON value are allowed, so padding brings the file to exactly the limit and
  // keeps it valid: 67 bytes of text and 1048509 spaces make 1048576.
  write(registry + std::string(Limit - registry.size(), ' '));
  const Result<Registry> atLimit = Registry::load(path());
  EXPECT_TRUE(atLimit) << toString(atLimit.error());
  fs::resize_file(path(), Limit + 1);
  const Result<Registry> overLimit = Registry::load(path());
  // The limit holds for the whole process, so it is put back before the ASSERT below, which could
  // leave the test early.
  setLargestFile(Registry::MaxFileSize);
  ASSERT_FALSE(overLimit);
  EXPECT_EQ(overLimit.error().description(), refusal(Limit + 1, Limit));
}

// The process keeps the parsed registry and reads it again only when the
// file is another one.
TEST_F(RegistryTest, CurrentRegistryIsReadAgainOnlyWhenTheFileChanged) {
  Result<std::shared_ptr<const Registry>> first = Registry::current();
  ASSERT_TRUE(first) << toString(first.error());
  EXPECT_TRUE(first.value()->classes().empty());
  // Compares the pointers, not the contents: the second call must hand out the same object, which
  // shows that the file was not parsed again.
  EXPECT_EQ(Registry::current().value(), first.value());

  ASSERT_TRUE(Registry::update(path(), [](Registry& r) { r.addServer(widgetLibrary(), "/a/liba.so"); }));
  const std::shared_ptr<const Registry> second = Registry::current().value();
  EXPECT_NE(second->findByProgId("Test.Widget"), nullptr);
  EXPECT_EQ(Registry::current().value(), second);

  // Another registry file altogether.
  const fs::path other = folder() / "other.json";
  ::setenv("HALMORET_REGISTRY", other.c_str(), 1);
  // other.json was never written, so an empty result shows that the kept registry belongs to a
  // path and is not given out for another.
  EXPECT_TRUE(Registry::current().value()->classes().empty());
  ::setenv("HALMORET_REGISTRY", path().c_str(), 1);
}

// Not the registry of the location before: each lookup fails until the
// variable names a usable path again.
TEST_F(RegistryTest, AnUnusableLocationFailsEveryLookup) {
  // Loads a registry first, so that there is a kept one which could wrongly be handed out once the
  // path is unusable.
  ASSERT_TRUE(Registry::current());
  ::setenv("HALMORET_REGISTRY", "relative/registry.json", 1);
  // The second call matters: a failure must not be remembered in a way that makes the next lookup
  // believe nothing has changed.
  for (int call = 0; call < 2; ++call) {
    Result<std::shared_ptr<const Registry>> r = Registry::current();
    ASSERT_FALSE(r) << "call " << call;
    EXPECT_EQ(r.error().number(), errc::InvalidCall);
  }
  ::setenv("HALMORET_REGISTRY", path().c_str(), 1);
  EXPECT_TRUE(Registry::current());
}

// Another process's writes are seen at the next lookup whatever the state
// of the lock file the writers share, and a lock file that others could cut
// short is never mapped: cutting a mapped file short would fault the reader.
struct LockFileCase {
  const char* name;
  // Brings the lock file into the row's starting state before any process has used the registry.
  std::function<void(const fs::path& lock)> make;
  // Set for the row whose lock file others may write; the test then also cuts that file to nothing
  // at the end.
  bool othersMayWrite = false;
};

class RegistryChangeSeenTest : public RegistryFile, public ::testing::WithParamInterface<LockFileCase> {
 protected:
  // Writes the registry from a child process, as another program would.
  void writeElsewhere(const std::function<void(Registry&)>& change) {
    const pid_t child = ::fork();
    // The result travels back as the exit status. _exit() skips the exit handlers and the flushing
    // of buffers copied from the parent, which would otherwise print test output twice.
    if (child == 0) ::_exit(Registry::update(path(), change) ? 0 : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // WEXITSTATUS has a meaning only if the child ended by itself, so WIFEXITED is tested first; a
    // child killed by a signal counts as failed.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other writer failed";
  }
  static bool hasWidget() { return Registry::current().value()->findByProgId("Test.Widget") != nullptr; }
};

TEST_P(RegistryChangeSeenTest, AtTheNextLookup) {
  const fs::path lock = path().string() + ".lock";
  GetParam().make(lock);
  // Besides checking the start, this makes the process keep an empty registry, so the first write
  // from outside has something to make out of date.
  EXPECT_FALSE(hasWidget());
  const auto add = [](Registry& r) { r.addServer(widgetLibrary(), "/a/liba.so"); };
  // The second round starts from what the first left behind, a lock file already used and a
  // registry kept after a removal, and must notice the changes just as well.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    writeElsewhere(add);
    EXPECT_TRUE(hasWidget());
    // Holding the pointer keeps the object alive, so a newly parsed registry can't land at the
    // same address and pass for the old one.
    const std::shared_ptr<const Registry> kept = Registry::current().value();
    writeElsewhere(add);  // changes nothing
    EXPECT_EQ(Registry::current().value(), kept) << "an unchanged registry was read again";
    writeElsewhere([](Registry& r) { r.removeServer("/a/liba.so"); });
    EXPECT_FALSE(hasWidget());
  }
  if (GetParam().othersMayWrite) {
    fs::resize_file(lock, 0);
    // The last write removed the widget, so the answer stays false; the point is that the lookup
    // still works with an empty lock file.
    EXPECT_FALSE(hasWidget());
  }
}

INSTANTIATE_TEST_SUITE_P(
    LockFiles, RegistryChangeSeenTest,
    ::testing::Values(LockFileCase{"NotYetMade", [](const fs::path&) {}},
                      LockFileCase{"EmptyFromAnOlderWriter", [](const fs::path& lock) { std::ofstream{lock}; }},
                      LockFileCase{"WritableByOthers",
                                   [](const fs::path& lock) {
                                     std::ofstream{lock} << std::string(8, '\0');
                                     // All permissions less the three execute bits gives mode
                                     // 0666. Setting it explicitly is needed because the umask
                                     // usually takes write access from others when a file is
                                     // created.
                                     fs::permissions(lock, fs::perms::all & ~fs::perms::owner_exec &
                                                               ~fs::perms::group_exec & ~fs::perms::others_exec);
                                   },
                                   true}),
    [](const auto& info) { return std::string(info.param.name); });

// A process holding the parsed registry, while the files it came from are
// cut short, removed, replaced or edited by hand, or written by another
// process after that: it goes on running and sees the change at its next
// lookup. Each row runs in a child process, so a fault kills only the row.
struct FileTrickCase {
  const char* name;
  // Runs in the child after it has read the registry once, and gets the registry's path, from
  // which the rows form the lock file's name.
  std::function<void(const fs::path& registry)> trick;
  const char* seen;  // the ProgIDs of the next lookup
};

class RegistryFileTrickTest : public RegistryFile, public ::testing::WithParamInterface<FileTrickCase> {};

// Another program's write: in a process of its own.
bool writtenElsewhere(const fs::path& registry, const std::function<void(Registry&)>& change) {
  // Returns a bool instead of asserting, so that the tricks can call it inside the row's child
  // process, where the writer is then a child of that child.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(Registry::update(registry, change) ? 0 : 1);
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Puts any outcome into one string that can be passed back from a child: the error's text, "none"
// for a registry without classes, or the ProgIDs joined by commas, as in "Test.A,Test.B".
std::string progIds() {
  Result<std::shared_ptr<const Registry>> r = Registry::current();
  if (!r) return toString(r.error());
  std::string ids;
  for (const RegisteredClass& c : r.value()->classes()) ids += (ids.empty() ? "" : ",") + c.progId;
  return ids.empty() ? "none" : ids;
}

// The registry's text with the widget's ProgID changed, the same length.
void editWidget(const fs::path& registry, const fs::path& to) {
  // The whole text is read before the output is opened, because both paths may name the same file
  // and opening it for writing empties it.
  std::ostringstream text;
  text << std::ifstream(registry).rdbuf();
  std::string edited = text.str();
  // Both ProgIDs have 11 characters, so the file's size can't give the edit away. The text must
  // contain Test.Widget, or replace() throws.
  edited.replace(edited.find("Test.Widget"), 11, "Test.Wodget");
  std::ofstream(to) << edited;
}

TEST_P(RegistryFileTrickTest, IsSurvivedAndSeenAtTheNextLookup) {
  const auto add = [](Registry& r) { r.addServer(widgetLibrary(), "/a/liba.so"); };
  ASSERT_TRUE(writtenElsewhere(path(), add));
  const std::string seen = inChild([&] {
    // What the file's identity, size and times tell, even moments after a change.
    FileStamp::settleAtOnce(true);
    // Makes sure the registry is loaded and kept before the trick; otherwise the later lookup
    // would be a first read and prove nothing.
    if (progIds() != "Test.Widget") return "not read at first: " + progIds();
    GetParam().trick(path());
    return progIds();
  });
  EXPECT_EQ(seen, GetParam().seen);
}

// File times tick every few milliseconds: edits in place that follow each
// other and the reads between them within one tick leave the file's size
// and times as they were, and must still be seen.
TEST_F(RegistryTest, EditsByHandInQuickSuccessionAreEachSeen) {
  ASSERT_TRUE(Registry::update(path(), [](Registry& r) { r.addServer(widgetLibrary("Test.Wid000"), "/a/liba.so"); }));
  for (int edit = 1; edit < 20; ++edit) {
    char name[16];
    // Three digits with leading zeros keep each name at 11 characters, for example Test.Wid007, so
    // the size is the same after each edit.
    std::snprintf(name, sizeof name, "Test.Wid%03d", edit);
    std::string text = read();
    text.replace(text.find("Test.Wid"), 11, name);
    // Opening for both input and output writes over the old text without emptying the file first,
    // so it remains the same file, with the same inode and size throughout.
    std::ofstream(path(), std::ios::in | std::ios::out | std::ios::binary) << text;
    EXPECT_EQ(progIds(), name);
  }
}

// A stamp taken within the clock's tick of the file's last change is not
// trusted, since a second change in that tick would leave the same times;
// one taken well after it is. Tried until a stamp was taken within 20 ms of
// the change, which a loaded machine may not manage at every try.
TEST_F(RegistryTest, StampOfAFileChangedMomentsAgoIsNotSettled) {
  bool judged = false;
  for (int attempt = 0; attempt < 50 && !judged; ++attempt) {
    write("{}");
    // The stamp is taken before the clock is read, so the age worked out below is at least the
    // stamp's real age. An age under 20 ms therefore holds for the stamp as well.
    const FileStamp stamp = FileStamp::of(path());
    const auto after = std::chrono::system_clock::now();
    struct stat file {};
    ASSERT_EQ(::stat(path().c_str(), &file), 0);
    // Zero nanoseconds is taken to mean that times are kept in whole seconds, with which an age in
    // milliseconds can't be measured.
    if (file.st_ctim.tv_nsec == 0) GTEST_SKIP() << "the file system keeps whole seconds; the row needs finer times";
    const auto changed = std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::seconds(file.st_ctim.tv_sec) + std::chrono::nanoseconds(file.st_ctim.tv_nsec)));
    // Too slow to say anything about this stamp; the next try writes the file again and so starts
    // with a fresh change time.
    if (after - changed >= std::chrono::milliseconds(20)) continue;
    EXPECT_FALSE(stamp.settled) << "a stamp taken " << std::chrono::duration_cast<std::chrono::microseconds>(after - changed).count()
                                << " us after the change";
    judged = true;
  }
  EXPECT_TRUE(judged) << "no stamp was taken within 20 ms of the change in 50 tries";
  // The file is not touched after the last try, so by now its change lies at least 40 ms back,
  // twice the bound used above.
  std::this_thread::sleep_for(std::chrono::milliseconds(40));
  EXPECT_TRUE(FileStamp::of(path()).settled) << "40 ms after the change";
}

const auto removeWidget = [](Registry& r) { r.removeServer("/a/liba.so"); };

INSTANTIATE_TEST_SUITE_P(
    Registry, RegistryFileTrickTest,
    ::testing::Values(
        FileTrickCase{"LockFileCutShort", [](const fs::path& p) { fs::resize_file(p.string() + ".lock", 0); },
                      "Test.Widget"},
        FileTrickCase{"LockFileCutShortThenWritten",
                      [](const fs::path& p) {
                        // The lock file is cut short first and the write follows, so the writer
                        // finds it empty and the reader must still learn of the change.
                        fs::resize_file(p.string() + ".lock", 0);
                        writtenElsewhere(p, removeWidget);
                      },
                      "none"},
        FileTrickCase{"LockFileRemovedThenWritten",
                      [](const fs::path& p) {
                        fs::remove(p.string() + ".lock");
                        writtenElsewhere(p, removeWidget);
                      },
                      "none"},
        FileTrickCase{"LockFileRemovedThenWrittenTwice",
                      [](const fs::path& p) {
                        fs::remove(p.string() + ".lock");
                        writtenElsewhere(p, removeWidget);
                        // Called for its effect, not its result: it makes the process keep the
                        // registry as it is after the first write, so that the second write must
                        // be noticed on its own.
                        progIds();
                        writtenElsewhere(p, [](Registry& r) { r.addServer(widgetLibrary("Test.Again"), "/a/liba.so"); });
                      },
                      "Test.Again"},
        // Moments after the read, so the file's times may well not have changed.
        FileTrickCase{"EditedInPlaceByHand", [](const fs::path& p) { editWidget(p, p); }, "Test.Wodget"},
        // As rsync -t or tar would leave it: only the change time tells.
        FileTrickCase{"EditedInPlaceKeepingItsTimes",
                      [](const fs::path& p) {
                        // The times are taken before the edit, as they are what the file is given
                        // back afterwards.
                        struct stat before {};
                        ::stat(p.c_str(), &before);
                        editWidget(p, p);
                        // utimensat() expects the access time first and the modification time
                        // second. Setting them moves the change time to now, and that one can't be
                        // set back.
                        const timespec times[2] = {before.st_atim, before.st_mtim};
                        ::utimensat(AT_FDCWD, p.c_str(), times, 0);
                      },
                      "Test.Wodget"},
        FileTrickCase{"ReplacedByHand",
                      [](const fs::path& p) {
                        // The edited copy is written beside the registry and renamed over it, so
                        // the path leads to another inode while the size stays the same.
                        editWidget(p, p.string() + ".edited");
                        fs::rename(p.string() + ".edited", p);
                      },
                      "Test.Wodget"},
        FileTrickCase{"Removed", [](const fs::path& p) { fs::remove(p); }, "none"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RegistryTest, NonRegularFileInPlaceOfTheRegistryIsABadFileFormat) {
  // Covers a directory in place of the registry and a device that never ends; reading /dev/zero to
  // its end would not finish, so the kind of file has to be checked before its contents.
  for (const fs::path& file : {path(), fs::path("/dev/zero")}) {
    if (file == path()) fs::create_directory(path());
    Result<Registry> r = Registry::load(file);
    ASSERT_FALSE(r) << file;
    EXPECT_EQ(r.error().number(), errc::BadFileFormat);
    EXPECT_EQ(r.error().description(), "Bad file format: registry " + file.string() + ": not a regular file");
  }
}

struct MalformedCase {
  const char* name;
  const char* text;
  // What follows the file's path in the message; the test puts the common beginning in front of
  // it.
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

// Messages name the place by index, as in interfaces[0].members[0].params[0], counted from zero.
// In the row Truncated the text has 26 characters, so its end is reported at column 27. In
// FormatBeyond32Bits the number is 2^32 + 1, which cut to 32 bits would be 1, the supported
// format. A parameter's object is the seventh level of nesting, counting the outermost object as
// the first, so the limit of 8 leaves room for all the format uses.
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
        MalformedCase{"NumberBeyondADouble", R"({"format": 1e999, "classes": [], "interfaces": [], "typeLibraries": []})",
                      "not JSON: number overflow parsing '1e999'"},
        MalformedCase{"NoFormat", R"({"classes": [], "interfaces": [], "typeLibraries": []})",
                      "\"format\" is missing or not a whole number"},
        MalformedCase{"FormatNotWhole", R"({"format": 1.0, "classes": [], "interfaces": [], "typeLibraries": []})",
                      "\"format\" is missing or not a whole number"},
        // Read in full: no truncation to 32 bits makes it 1.
        MalformedCase{"FormatBeyond32Bits",
                      R"({"format": 4294967297, "classes": [], "interfaces": [], "typeLibraries": []})",
                      "format 4294967297 is not supported"},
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
        // JSON allows it; the library would keep the last silently.
        MalformedCase{"KeyTwiceInAClass",
                      R"({"format": 1, "interfaces": [], "typeLibraries": [], "classes": [{"clsid": "{X}",
                          "progId": "A.B", "name": "A", "library": "/a", "threading": "Apartment",
                          "typeLibrary": "{T}", "interfaces": [], "progId": "C.D"}]})",
                      "the key \"progId\" appears twice in one object"},
        MalformedCase{"KeyTwiceAtTheTop",
                      R"({"format": 1, "classes": [], "interfaces": [], "typeLibraries": [], "classes": []})",
                      "the key \"classes\" appears twice in one object"},
        MalformedCase{"NestedDeeperThanTheFormat",
                      R"({"format": 1, "classes": [], "interfaces": [], "typeLibraries": [],
                          "extra": [[[[[[[[[]]]]]]]]]})",
                      "nested deeper than 8 levels"},
        MalformedCase{"BadVersion",
                      R"({"format": 1, "classes": [], "interfaces": [], "typeLibraries": [{"guid": "{T}",
                          "name": "L", "version": "1.x", "library": "/a", "references": []}]})",
                      "typeLibraries[0]: version \"1.x\" is not MAJOR.MINOR"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
