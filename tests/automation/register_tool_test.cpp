// halmoret-register run as a user runs it: exit status, standard output and
// standard error.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <functional>
#include <spawn.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include <halmoret/automation/class_table.h>
#include <halmoret/automation/registry.h>
#include "fakes/fake_ids.h"
#include "registry_file.h"

// Runs the registration tool as a separate process and checks its exit status, both output streams
// and the registry it leaves behind. The base fixture gives each test a fresh folder and names the
// registry file there in HALMORET_REGISTRY, which child processes inherit, so the tool and the
// test process work on the same file. Tests that need the output go through run(), which waits for
// the tool; the race and kill tests pair start() with a later wait. Results are then read back
// through Registry::load, Registry::find, ClsidFromProgId or the raw file text.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace halmoret::automation;

// status is the shell's exit code, or -1 when the shell did not exit normally, so a check against
// 0, 1 or 2 can't pass by accident.
struct ToolRun {
  int status;
  std::string out, err;
};

// Makes one shell word of any text, since nothing is special between single quotes. An empty
// string becomes '' and still reaches the tool as an argument, which the usage rows with "" depend
// on.
std::string quoted(const std::string& s) {
  std::string q = "'";
  // A quote inside closes the word, adds an escaped quote and opens it again: it's becomes
  // 'it'\''s'.
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// A file that can't be opened reads as empty text, so a redirection target that was never created
// is no error here.
std::string slurp(const fs::path& p) {
  std::ostringstream out;
  out << std::ifstream(p).rdbuf();
  return out.str();
}

class RegisterToolTest : public RegistryFile {
 protected:
  // The directory change happens in the shell, so the test process keeps its own. REGISTER_TOOL is
  // looked up after that change, so a relative path would be taken from dir.
  ToolRun run(const std::vector<std::string>& args, const fs::path& dir = fs::current_path()) {
    // The captures lie beside the registry, as registry.json.out and registry.json.err, and are
    // removed before returning; otherwise folderEntries() would report them as leftovers.
    const fs::path out = path().string() + ".out", err = path().string() + ".err";
    std::string command = "cd " + quoted(dir.string()) + " && " + quoted(REGISTER_TOOL);
    for (const std::string& a : args) command += " " + quoted(a);
    // The redirections belong to the tool alone. If cd fails, the tool doesn't run and both
    // captures read as empty.
    command += " >" + quoted(out.string()) + " 2>" + quoted(err.string());
    const int raw = std::system(command.c_str());
    ToolRun r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
    fs::remove(out);
    fs::remove(err);
    return r;
  }
  // Starts the tool without waiting for it, its output thrown away.
  static pid_t start(const std::vector<std::string>& args) {
    // Owns the argument text. The pointers in argv lead into these strings, so nothing may be
    // added to this vector once they are taken.
    std::vector<std::string> all{REGISTER_TOOL};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    // posix_spawn finds the end of the arguments by this null pointer.
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // posix_spawn returns the error number instead of setting errno. Passing environ hands the
    // child the HALMORET_REGISTRY that the fixture set.
    const int error = ::posix_spawn(&pid, REGISTER_TOOL, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(error, 0) << std::strerror(error);
    return pid;
  }
  // Gives the raw wait status, not an exit code: 0 means a normal exit with 0, while a death by
  // signal also shows as nonzero. It reaps the child, so call it once for each pid.
  static int finish(pid_t pid) {
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
  }
  std::vector<std::string> folderEntries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder())) names.push_back(e.path().filename().string());
    // directory_iterator promises no order, and the caller compares with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Absolute and free of links, the form in which the tool prints and stores a module, so expected
  // texts can be built from it directly.
  const std::string fake = fs::canonical(FAKE_SERVER).string();
  const std::string second = fs::canonical(FAKE_SECOND).string();
};

TEST_F(RegisterToolTest, HelpGoesToStandardOutput) {
  const ToolRun r = run({"--help"});
  EXPECT_EQ(r.status, 0);
  // rfind with position 0 can match only at the start, which makes this a "starts with" test.
  EXPECT_EQ(r.out.rfind("Usage: halmoret-register MODULE", 0), 0u) << r.out;
  EXPECT_EQ(r.err, "");
}

TEST_F(RegisterToolTest, UsageErrorsExitWithTwo) {
  // Each row is one argument list, the first of them empty. Status 2 for a.so and b.so, not the 1
  // of a missing module, shows that the count of operands is judged first.
  const std::vector<std::vector<std::string>> rows = {
      {}, {"--bogus"}, {"--unregister"}, {"--list", "extra"}, {"a.so", "b.so"}, {""}, {"--unregister", ""},
      {"--prune", "extra"}};
  for (const auto& args : rows) {
    const ToolRun r = run(args);
    EXPECT_EQ(r.status, 2) << ::testing::PrintToString(args);
    EXPECT_EQ(r.err.rfind("halmoret-register: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("Usage:"), std::string::npos);
    EXPECT_EQ(r.out, "");
  }
  const ToolRun bogus = run({"--bogus"});
  EXPECT_EQ(bogus.err.rfind("halmoret-register: unknown option --bogus\n", 0), 0u) << bogus.err;
}

// A registration as a package installs it: written from the module's own
// entries, used by every lookup with no registering, listed as installed,
// and gone with its file.
TEST_F(RegisterToolTest, InstalledRegistrationIsUsedListedAndGoesWithItsFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "installed registrations are trusted only when root owns them";
  // Not created here, so --write-registration has to make the folder itself.
  const fs::path installed = folder() / "registrations";
  const fs::path file = installed / "fake.json";
  ::setenv("HALMORET_SYSTEM_REGISTRY", installed.c_str(), 1);
  // The entries are taken from the module at fake, but the library path recorded is the second
  // operand; --list must show that one.
  const ToolRun written = run({"--write-registration", fake, "/usr/lib/fake/libfake.so", file.string()});
  ASSERT_EQ(written.status, 0) << written.err;
  const ToolRun listed = run({"--list"});
  EXPECT_NE(listed.out.find("Registry " + file.string() + " (installed)\nType library Fake 2.5"), std::string::npos)
      << listed.out;
  EXPECT_NE(listed.out.find("  library /usr/lib/fake/libfake.so\n"), std::string::npos) << listed.out;
  // A lookup that finds nothing is still a success, with a null entry, so the result and the entry
  // are checked separately.
  Result<Registry::Found> found = Registry::find(fake::ThingProgId);
  ASSERT_TRUE(found) << toString(found.error());
  ASSERT_NE(found.value().entry, nullptr);
  EXPECT_EQ(found.value().registry->path(), file);

  // The user's own registration of the class hides the installed one.
  ASSERT_EQ(run({fake}).status, 0);
  found = Registry::find(fake::ThingProgId);
  ASSERT_TRUE(found);
  EXPECT_EQ(found.value().registry->path(), path());
  const ToolRun both = run({"--list"});
  EXPECT_NE(both.out.find("Class Fake.Thing {F0000000-0000-4000-8000-000000000011} (hidden by the user's registry)\n"
                          "  library /usr/lib/fake/libfake.so\n"),
            std::string::npos)
      << both.out;
  // The user's entry has to go first, or the last lookup would still find the class there.
  ASSERT_EQ(run({"--unregister", fake}).status, 0);
  fs::remove(file);
  // Looked up while the variable is still set, so a null entry comes from the removed file and not
  // from a folder no longer searched.
  found = Registry::find(fake::ThingProgId);
  ::unsetenv("HALMORET_SYSTEM_REGISTRY");
  ASSERT_TRUE(found);
  EXPECT_EQ(found.value().entry, nullptr) << "still found after its file was removed";
}

// An installed registration that someone other than root could have
// written is not used, and --list says why.
TEST_F(RegisterToolTest, InstalledRegistrationRootDoesNotHoldAloneIsNotUsed) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give the file to another user";
  // spoil alters a freshly written registration; why is the expected reason, with FILE standing
  // for a path known only at run time.
  struct Row {
    const char* name;
    std::function<void(const fs::path&)> spoil;
    std::string why;
  };
  // Mode 0664 is 0644 with group write added, so the second row also depends on the tool creating
  // the file as 0644.
  const std::vector<Row> rows = {
      {"another user's", [](const fs::path& f) { ASSERT_EQ(::chown(f.c_str(), 65534, 65534), 0); },
       "the file FILE is owned by user 65534, not root"},
      {"writable by its group", [](const fs::path& f) { fs::permissions(f, fs::perms::group_write, fs::perm_options::add); },
       "the file FILE is writable by its group (mode 0664)"},
  };
  const fs::path installed = folder() / "registrations";
  const fs::path file = installed / "fake.json";
  ::setenv("HALMORET_SYSTEM_REGISTRY", installed.c_str(), 1);
  for (const Row& row : rows) {
    ASSERT_EQ(run({"--write-registration", fake, "/usr/lib/fake/libfake.so", file.string()}).status, 0);
    row.spoil(file);
    std::string why = row.why;
    // Swaps the four letters of FILE, at offset 9 in both rows, for the real path.
    why.replace(why.find("FILE"), 4, file.string());
    const ToolRun listed = run({"--list"});
    EXPECT_NE(listed.out.find("Not used: Permission denied: system registration " + file.string() + " is not used: " + why),
              std::string::npos)
        << row.name << ": " << listed.out;
    Result<Registry::Found> found = Registry::find(fake::ThingProgId);
    ASSERT_TRUE(found) << row.name;
    // An untrusted registration makes the lookup come up empty, not fail.
    EXPECT_EQ(found.value().entry, nullptr) << row.name << ": used";
    // The next row then starts from a new file, without this one's owner or mode.
    fs::remove(file);
  }
  ::unsetenv("HALMORET_SYSTEM_REGISTRY");
}

TEST_F(RegisterToolTest, RegistersListsAndUnregistersAModule) {
  // A relative MODULE is taken from the working directory.
  ToolRun r = run({fs::path(fake).filename().string()}, fs::path(fake).parent_path());
  ASSERT_EQ(r.status, 0) << r.err;
  // Only the file name was passed, yet the absolute path is reported, and it is also what --list
  // shows as the library.
  EXPECT_EQ(r.out, "Registered " + fake + "\n");

  r = run({"--list"});
  ASSERT_EQ(r.status, 0) << r.err;
  // The whole text is compared, so a change to the order, indentation or wording of the listing
  // has to be made here too.
  EXPECT_EQ(r.out, "Registry " + path().string() + " (the user's)\n" +
                       "Type library Fake 2.5 {F0000000-0000-4000-8000-000000000000}\n"
                       "  library " + fake + "\n"
                       "  references StdAutomation {3F9D5C70-21A4-4E8B-B6D3-7A0C1E5F2B90}\n"
                       "Class Fake.Thing {F0000000-0000-4000-8000-000000000011}\n"
                       "  library " + fake + "\n"
                       "  threading Apartment, type library {F0000000-0000-4000-8000-000000000000}\n"
                       "  interface _Thing {F0000000-0000-4000-8000-000000000001} (default)\n"
                       "    HostClsid()\n"
                       "    Twice(&n i2)\n"
                       "Class Fake.Failing {F0000000-0000-4000-8000-000000000012}\n"
                       "  library " + fake + "\n"
                       "  threading Apartment, type library {F0000000-0000-4000-8000-000000000000}\n"
                       "  interface _Failing {F0000000-0000-4000-8000-000000000002} (default)\n");

  r = run({"--unregister", fake});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Unregistered " + fake + "\n");
  r = run({"--list"});
  // An exact match again: the type library has to go along with the classes.
  EXPECT_EQ(r.out, "Registry " + path().string() + " (the user's)\nNo classes registered\n");
}

TEST_F(RegisterToolTest, UnregisteringAModuleThatIsNotRegisteredSaysSo) {
  const std::string notRegistered =
      "Not registered: " + fake + " (nothing removed from " + path().string() + ")\n";
  // No registry file at all.
  ToolRun r = run({"--unregister", fake});
  // Nothing to remove counts as success, reported on standard output.
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, notRegistered);
  EXPECT_EQ(r.err, "");

  // Removed already: the second time there is nothing of it left.
  ASSERT_EQ(run({fake}).status, 0);
  r = run({"--unregister", fake});
  EXPECT_EQ(r.out, "Unregistered " + fake + "\n");
  // Kept to show that a removal with nothing to do leaves the text of the file unchanged.
  const std::string emptied = read();
  r = run({"--unregister", fake});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, notRegistered);
  EXPECT_EQ(read(), emptied);
}

// A module removed without unregistering (a package removed, a build tree
// cleaned) leaves entries that only these remove; neither loads a module.
TEST_F(RegisterToolTest, EntriesOfAModuleThatIsGoneAreRemoved) {
  const fs::path goneFolder = folder() / "gone";
  fs::create_directory(goneFolder);
  const std::string gone = (goneFolder / "libfake.so").string();
  // Registering needs the module present, so it is copied in, registered and then deleted. Each
  // removal below uses up the entries, hence one call before each.
  auto plantGone = [&] {
    fs::copy_file(fake, gone, fs::copy_options::overwrite_existing);
    ASSERT_EQ(run({gone}).status, 0);
    fs::remove(gone);
  };
  // A module that stays in place; its entry has to survive both ways of removing the other.
  ASSERT_EQ(run({second}).status, 0);

  plantGone();
  // The file no longer exists, so the entries can be matched only by the path they recorded.
  ToolRun r = run({"--unregister", gone});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Unregistered " + gone + "\n");
  Result<Registry> after = Registry::load(path());
  ASSERT_TRUE(after);
  EXPECT_EQ(after.value().findByProgId(fake::ThingProgId), nullptr);
  EXPECT_NE(after.value().findByProgId(fake::SecondProgId), nullptr);

  plantGone();
  r = run({"--prune"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Removed the entries of " + gone + ", which is gone: Fake.Thing, Fake.Failing\n");
  after = Registry::load(path());
  ASSERT_TRUE(after);
  // Interfaces and type libraries record their library separately from classes, so the absence of
  // the class alone would not show that they went too.
  EXPECT_TRUE(std::none_of(after.value().interfaces().begin(), after.value().interfaces().end(),
                           [&](const RegisteredInterface& i) { return i.library == gone; }));
  EXPECT_TRUE(std::none_of(after.value().typeLibraries().begin(), after.value().typeLibraries().end(),
                           [&](const RegisteredTypeLibrary& t) { return t.library == gone; }));
  EXPECT_NE(after.value().findByProgId(fake::SecondProgId), nullptr);

  const std::string kept = read();
  r = run({"--prune"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Nothing to prune: every module in " + path().string() + " is there\n");
  EXPECT_EQ(read(), kept);
}

TEST_F(RegisterToolTest, FailuresGoToStandardErrorWithStatusOne) {
  const std::string missing = (fs::path(fake).parent_path() / "libnothere.so").string();
  ToolRun r = run({missing});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "halmoret-register: error 53: module " + missing + ": file not found\n");
  EXPECT_EQ(r.out, "");

  // Cut-off JSON. Listing and registering both have to report it, the latter with the module named
  // before the registry.
  write("{");
  r = run({"--list"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("halmoret-register: error 321: Bad file format: registry " + path().string() + ": not JSON", 0),
            0u)
      << r.err;
  r = run({fake});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("halmoret-register: error 321: module " + fake + ": Bad file format: registry " +
                            path().string() + ": not JSON",
                        0),
            0u)
      << r.err;
  EXPECT_EQ(read(), "{");  // a registry it cannot read is left as it was
}

// Two tools registering different modules at the same moment: each reads,
// changes and writes the registry; neither may write over the other's entry.
TEST_F(RegisterToolTest, ConcurrentRegistrationsOfTwoModulesKeepBoth) {
  // An overwritten entry shows only when the two processes interleave badly, so a single good
  // round would prove little.
  constexpr int Rounds = 200;
  int lost = 0;
  for (int round = 0; round < Rounds; ++round) {
    // Without this, entries from the round before would hide a loss.
    fs::remove(path());
    // Both are started before either is waited for, so that their updates can overlap.
    const pid_t a = start({fake}), b = start({second});
    EXPECT_EQ(finish(a), 0);
    EXPECT_EQ(finish(b), 0);
    Result<Registry> r = Registry::load(path());
    ASSERT_TRUE(r) << toString(r.error());
    // A writer whose entry was overwritten may still have exited with 0; only the registry's
    // content tells.
    if (!r.value().findByProgId(fake::ThingProgId) || !r.value().findByProgId(fake::SecondProgId)) ++lost;
  }
  EXPECT_EQ(lost, 0) << "a registration was lost in " << lost << " of " << Rounds << " rounds";
}

// A writer killed the moment a file appears in the registry's folder (its
// temporary file, where it has a name) leaves the registry whole, and
// nothing that outlives the next write but the lock file.
TEST_F(RegisterToolTest, KilledWritersLeaveNoTemporaryFiles) {
  ASSERT_EQ(run({fake}).status, 0);
  const int watch = ::inotify_init1(IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  // Set up after run() has deleted its capture files, whose creation would be taken for a
  // writer's. start() sends output to /dev/null and so adds no events of its own.
  ASSERT_GE(::inotify_add_watch(watch, folder().c_str(), IN_CREATE | IN_MOVED_TO), 0);
  int killed = 0;
  for (int round = 0; round < 20; ++round) {
    // Every round changes the registry, so every writer writes.
    const pid_t writer = start(round % 2 ? std::vector<std::string>{"--unregister", second} : std::vector<std::string>{second});
    // Events until the first new file other than the lock; the rename of a
    // finished write (IN_MOVED_TO registry.json) or the writer's end stops it too.
    int status = 0;
    // Ends in one of two ways: an event sets done and the writer is reaped below, or the break is
    // taken once the writer has ended and been reaped.
    for (bool done = false; !done;) {
      pollfd ready{watch, POLLIN, 0};
      // After 100 ms without an event, checks whether the writer has ended; one that creates no
      // watched name would otherwise keep the loop going forever.
      if (::poll(&ready, 1, 100) == 0) {
        if (::waitpid(writer, &status, WNOHANG) == writer) break;
        continue;
      }
      // One read can return several events, each a header followed by its name. The alignment lets
      // the buffer be read as inotify_event.
      alignas(inotify_event) char buffer[4096];
      const ssize_t n = ::read(watch, buffer, sizeof buffer);
      ASSERT_GT(n, 0);
      for (ssize_t at = 0; at < n && !done;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        const std::string name = event->len ? event->name : "";
        if (name != "registry.json.lock") {
          // A finished registry.json ends the wait without a kill. The writer has not been reaped
          // yet, so its pid can't have passed to another process.
          killed += name != "registry.json" && ::kill(writer, SIGKILL) == 0;
          done = true;
        }
        // len counts the name with its padding, so an event with a 16-byte header and len 32 puts
        // the next one 48 bytes on.
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
      if (done) finish(writer);
    }
    // Whichever point the writer had reached, the registry must still parse.
    Result<Registry> r = Registry::load(path());
    ASSERT_TRUE(r) << "round " << round << ": " << toString(r.error());
  }
  ::close(watch);
  // The last round, 19, is odd and unregisters this module, so it is registered again for the
  // check below. This is also the uninterrupted write after which no temporary file may remain.
  ASSERT_EQ(run({second}).status, 0);
  EXPECT_EQ(folderEntries(), (std::vector<std::string>{"registry.json", "registry.json.lock"}))
      << killed << " writers killed";
  Result<Registry> r = Registry::load(path());
  ASSERT_TRUE(r);
  EXPECT_NE(r.value().findByProgId(fake::ThingProgId), nullptr);
  EXPECT_NE(r.value().findByProgId(fake::SecondProgId), nullptr);
}

// The process's parsed registry follows registrations made by other processes.
TEST_F(RegisterToolTest, AnotherProcesssRegistrationIsSeenAtTheNextCall) {
  // Asking before anything is registered gives this process an outdated view, which the next call
  // must not answer from.
  Result<std::string> before = ClsidFromProgId(fake::SecondProgId);
  ASSERT_FALSE(before);
  EXPECT_EQ(before.error().number(), errc::CannotCreate);

  ASSERT_EQ(run({second}).status, 0);
  Result<std::string> registered = ClsidFromProgId(fake::SecondProgId);
  ASSERT_TRUE(registered) << toString(registered.error());
  EXPECT_EQ(registered.value(), fake::SecondClsid);

  ASSERT_EQ(run({"--unregister", second}).status, 0);
  // A removal by another process has to be noticed just as an addition is.
  EXPECT_FALSE(ClsidFromProgId(fake::SecondProgId));
}

}  // namespace
