// Writers of one registry in several processes at once: every registration
// a writer reports as done is in the registry afterwards, when the lock file
// is deleted under them all the time too, and a lock that is merely busy
// never makes a writer give up.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <chrono>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <halmoret/automation/registry.h>
#include "registry_file.h"

namespace {

using namespace halmoret::automation;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

const InterfaceInfo& gadgetInterface() {
  static const InterfaceInfo info{"_Gadget", "{D0000000-0000-4000-8000-000000000001}", {{"Reset", {}}}};
  return info;
}

std::string progIdOf(int writer, int n) { return "Test.Gadget" + std::to_string(writer) + "x" + std::to_string(n); }

// A child process running `body`, whose answer is read with answer().
struct Child {
  pid_t pid = -1;
  int answer = -1;  // the read end of its pipe
};

Child start(const std::function<std::string()>& body) {
  int channel[2];
  if (::pipe(channel) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(channel[0]);
    const std::string text = body();
    (void)!::write(channel[1], text.data(), text.size());
    ::_exit(0);
  }
  ::close(channel[1]);
  return {pid, channel[0]};
}

std::string answer(const Child& child) {
  std::string text;
  char buffer[512];
  for (ssize_t n; (n = ::read(child.answer, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  ::close(child.answer);
  int status = 0;
  ::waitpid(child.pid, &status, 0);
  return WIFSIGNALED(status) ? "killed by signal " + std::to_string(WTERMSIG(status)) : text;
}

// Writer `writer`'s `count` registrations of one class each; "done N
// refused M", with the first refusal, as it reports them, then a line of
// the refused ones' numbers.
std::string writeClasses(const fs::path& registry, int writer, int count) {
  int done = 0, refused = 0;
  std::string first, which;
  for (int n = 0; n < count; ++n) {
    char clsid[64];
    std::snprintf(clsid, sizeof clsid, "{D%07d-0000-4000-8000-%012d}", writer, n);
    const TypeLibrary library{"Gadgets", "{D0000000-0000-4000-8000-00000000000" + std::to_string(writer) + "}", 1, 0, {},
                              {{"Gadget", progIdOf(writer, n), clsid, &gadgetInterface(), {}}}};
    const std::string module = "/w" + std::to_string(writer) + "/lib.so";
    const Status s = Registry::update(registry, [&](Registry& r) { r.addServer(library, module); });
    if (s) {
      ++done;
      continue;
    }
    which += " " + std::to_string(n);
    if (++refused == 1) first = toString(s.error());
  }
  return "done " + std::to_string(done) + " refused " + std::to_string(refused) + (first.empty() ? "" : ": " + first) +
         "\n" + which;
}

// A writer's report without the numbers of the refused.
std::string summary(const std::string& report) { return report.substr(0, report.find('\n')); }

// The numbers of the registrations a report says were refused.
std::set<int> refusedIn(const std::string& report) {
  std::set<int> refused;
  std::istringstream numbers(report.substr(report.find('\n') + 1));
  for (int n; numbers >> n;) refused.insert(n);
  return refused;
}

class RegistryWritersTest : public RegistryFile {
 protected:
  // Runs `writers` writers of `count` classes each at once; the reports.
  std::vector<std::string> runWriters(int writers, int count) {
    std::vector<Child> children;
    for (int w = 0; w < writers; ++w) children.push_back(start([&, w] { return writeClasses(path(), w, count); }));
    std::vector<std::string> reports;
    for (const Child& child : children) reports.push_back(answer(child));
    return reports;
  }
  // The classes the writers reported as done that the registry lacks.
  int missing(int writers, int count, const std::vector<std::string>& reports) {
    Result<Registry> r = Registry::load(path());
    EXPECT_TRUE(r) << toString(r.error());
    if (!r) return writers * count;
    int lost = 0;
    for (int w = 0; w < writers; ++w)
      for (int n = 0; n < count; ++n)
        lost += !refusedIn(reports[static_cast<std::size_t>(w)]).contains(n) && !r.value().findByProgId(progIdOf(w, n));
    return lost;
  }
};

// Each writer that took the lock file and then lost it to a deletion sees
// so before it writes and starts over under the new one: no registration
// reported as done is missing.
TEST_F(RegistryWritersTest, LockFileDeletedEveryTwoMillisecondsLosesNoRegistration) {
  constexpr int Writers = 4, Count = 150;
  // Deletes the lock file every 2 ms until its pipe closes; answers how often.
  int stop[2];
  ASSERT_EQ(::pipe(stop), 0);
  const Child deleter = start([&] {
    ::close(stop[1]);
    const fs::path lock = path().string() + ".lock";
    int deletions = 0;
    for (pollfd closed{stop[0], POLLIN, 0}; ::poll(&closed, 1, 2) == 0;) {
      std::error_code ignored;
      deletions += fs::remove(lock, ignored);
    }
    return std::to_string(deletions);
  });
  ::close(stop[0]);
  const std::vector<std::string> reports = runWriters(Writers, Count);
  ::close(stop[1]);
  const int deletions = std::stoi("0" + answer(deleter));
  // A writer may give up within its patience while the lock file keeps
  // going, but only with 75.
  for (const std::string& report : reports) {
    if (summary(report) != "done 150 refused 0") {
      EXPECT_NE(report.find(": error 75: "), std::string::npos) << report;
    }
  }
  EXPECT_EQ(missing(Writers, Count, reports), 0)
      << "of " << Writers * Count << ", with the lock file deleted " << deletions << " times";
  EXPECT_GT(deletions, 10) << "the lock file was hardly ever deleted: the row shows nothing";
}

// Eight writers keep the lock busy the whole time; each waits its turn
// within the patience, none is refused.
TEST_F(RegistryWritersTest, EightBusyWritersAreNeverRefused) {
  constexpr int Writers = 8, Count = 40;
  const std::vector<std::string> reports = runWriters(Writers, Count);
  for (const std::string& report : reports) EXPECT_EQ(summary(report), "done 40 refused 0");
  EXPECT_EQ(missing(Writers, Count, reports), 0);
}

// The lock file replaced while a writer held it, by another writer that
// holds the new one (as one that opened the name after the removal does):
// the first writer must not write beside it, but start over once the
// other lets go, its change made again on the registry as read then.
TEST_F(RegistryWritersTest, WriterWhoseLockFileWasReplacedWaitsForTheHolderOfTheNewOne) {
  constexpr auto Held = 300ms;
  const fs::path lock = path().string() + ".lock";
  Child holder;
  int changes = 0;
  const auto began = std::chrono::steady_clock::now();
  const Status written = Registry::update(path(), [&](Registry& r) {
    if (++changes == 1) {
      fs::remove(lock);
      int ready[2];
      ASSERT_EQ(::pipe(ready), 0);
      holder = start([&] {
        const int fd = ::open(lock.c_str(), O_RDONLY | O_CREAT, 0600);
        if (fd < 0 || ::flock(fd, LOCK_EX) != 0) return std::string("no lock");
        (void)!::write(ready[1], "r", 1);
        std::this_thread::sleep_for(Held);
        return std::string("held");
      });
      ::close(ready[1]);
      char c = 0;
      ASSERT_EQ(::read(ready[0], &c, 1), 1) << "the other writer took no lock";
      ::close(ready[0]);
    }
    r.addServer({"Gadgets", "{D0000000-0000-4000-8000-000000000009}", 1, 0, {},
                 {{"Gadget", "Test.Gadget", "{D0000000-0000-4000-8000-000000000019}", &gadgetInterface(), {}}}},
                "/w/lib.so");
  });
  const auto took = std::chrono::steady_clock::now() - began;
  EXPECT_EQ(answer(holder), "held");
  ASSERT_TRUE(written) << toString(written.error());
  EXPECT_EQ(changes, 2) << "the change was not made again under the new lock";
  EXPECT_GE(took, Held) << "written while the other writer held the lock";
  EXPECT_TRUE(Registry::load(path()).value().findByProgId("Test.Gadget"));
}

}  // namespace
