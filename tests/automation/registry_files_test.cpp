// Files another user or a mistake can plant where a writer of the registry
// works: links at the lock file's or the registry's name, a lock held and
// never let go, a staging name taken in advance. A writer never follows a
// link it did not mean to, never waits without end and never lets a stale
// name stop it. The rows with a second user run when the test is root,
// which acts as that user in a child process.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>

#include <halmoret/automation/registry.h>
#include "automation/registry_lock_p.h"
#include "registry_file.h"

namespace {

using namespace halmoret::automation;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr uid_t Nobody = 65534;

const InterfaceInfo& widgetInterface() {
  static const InterfaceInfo info{"_Widget", "{C0000000-0000-4000-8000-000000000001}", {{"Reset", {}}}};
  return info;
}

void addWidget(Registry& r) {
  r.addServer({"Widgets", "{C0000000-0000-4000-8000-000000000000}", 1, 0, {},
               {{"Widget", "Test.Widget", "{C0000000-0000-4000-8000-000000000011}", &widgetInterface(), {}}}},
              "/a/liba.so");
}

std::string slurp(const fs::path& p) {
  std::ostringstream out;
  out << std::ifstream(p).rdbuf();
  return out.str();
}

bool hasWidget(const fs::path& registry) {
  Result<Registry> r = Registry::load(registry);
  return r && r.value().findByProgId("Test.Widget");
}

// Another process holding an exclusive flock on `file` until released (or
// for three seconds at most, so that a writer that waits without end still
// ends), as `uid` when that is not this process's user.
class LockHolder {
 public:
  LockHolder(const fs::path& file, uid_t uid) {
    int ready[2], release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      ::alarm(3);
      if (uid != ::geteuid() && (::setgid(uid) != 0 || ::setuid(uid) != 0)) ::_exit(1);
      const int fd = ::open(file.c_str(), O_RDONLY | O_CREAT, 0644);
      if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
      (void)!::write(ready[1], "r", 1);
      char c;
      (void)!::read(release[0], &c, 1);
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char c;
    held_ = ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
  }
  ~LockHolder() {
    ::close(release_);
    if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
  }
  bool held() const { return held_; }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool held_ = false;
};

// The folder every row works in: in the temporary folder, and, when this is
// root, open to the second user as /tmp is (root's, sticky, writable by all).
struct Box {
  fs::path folder, registry, lock;
  std::optional<LockHolder> holder;
  uid_t writer = ::geteuid();  // who runs the write
};

struct PlantedCase {
  const char* name;
  bool secondUser;
  std::function<void(Box&)> plant;
  std::function<std::string(const Box&)> outcome;  // of the write
  std::function<void(const Box&)> check;            // afterwards
};

class PlantedFileTest : public ::testing::TestWithParam<PlantedCase> {
 protected:
  void SetUp() override {
    std::string folder = (fs::temp_directory_path() / "halmoret-planted-XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    box_.folder = folder;
    box_.registry = box_.folder / "registry.json";
    box_.lock = box_.folder / "registry.json.lock";
    if (::geteuid() == 0) fs::permissions(box_.folder, fs::perms::all | fs::perms::sticky_bit);
    RegistryLock::setPatience(200ms);
  }
  void TearDown() override {
    RegistryLock::setPatience(std::chrono::seconds(Registry::LockWaitSeconds));
    box_.holder.reset();
    fs::remove_all(box_.folder);
  }
  Box box_;
};

TEST_P(PlantedFileTest, IsRefusedOrGotAround) {
  const PlantedCase& c = GetParam();
  if (c.secondUser && ::geteuid() != 0)
    GTEST_SKIP() << "needs root, to act as a second user (uid " << Nobody << ") in a child process";
  c.plant(box_);
  const fs::path registry = box_.registry;
  const uid_t writer = box_.writer;
  const std::string outcome = inChild([&] {
    if (writer != ::geteuid() && (::setgid(writer) != 0 || ::setuid(writer) != 0)) return std::string("no setuid");
    return ::outcome(Registry::update(registry, addWidget));
  });
  EXPECT_EQ(outcome, c.outcome(box_));
  if (c.check) c.check(box_);
}

std::string written(const Box&) { return "ok"; }

std::string heldBySomeoneElse(const Box& b) {
  return "error 75: Can't write registry " + b.registry.string() + ": its lock file " + b.lock.string() +
         " is held by another process, which did not let it go within 200 ms";
}

// A victim file the link at the lock file's name leads to.
void plantLockLink(Box& b) {
  std::ofstream(b.folder / "important") << "IMPORTANT";
  fs::create_symlink(b.folder / "important", b.lock);
}

// The registry as a link to real/registry.json, which exists.
void plantRegistryLink(Box& b) {
  fs::create_directory(b.folder / "real");
  std::ofstream(b.folder / "real" / "registry.json")
      << R"({"format": 1, "classes": [], "interfaces": [], "typeLibraries": []})";
  fs::create_symlink("real/registry.json", b.registry);
}

INSTANTIATE_TEST_SUITE_P(
    Registry, PlantedFileTest,
    ::testing::Values(
        PlantedCase{"LockFileIsALink", false, plantLockLink,
                    [](const Box& b) {
                      return "error 75: Can't write registry " + b.registry.string() + ": its lock file " +
                             b.lock.string() + " is a symbolic link; it is not followed";
                    },
                    [](const Box& b) {
                      EXPECT_EQ(slurp(b.folder / "important"), "IMPORTANT");
                      EXPECT_FALSE(hasWidget(b.registry));
                    }},
        // Planted in a sticky folder by another user, to have root write over a file of root's.
        PlantedCase{"LockFileIsALinkOfAnotherUser", true,
                    [](Box& b) {
                      plantLockLink(b);
                      ASSERT_EQ(::lchown(b.lock.c_str(), Nobody, Nobody), 0);
                    },
                    [](const Box& b) {
                      return "error 75: Can't write registry " + b.registry.string() + ": its lock file " +
                             b.lock.string() + " is a symbolic link; it is not followed";
                    },
                    [](const Box& b) { EXPECT_EQ(slurp(b.folder / "important"), "IMPORTANT"); }},
        PlantedCase{"LockFileIsAPipe", false,
                    [](Box& b) { ASSERT_EQ(::mkfifo(b.lock.c_str(), 0600), 0); },
                    [](const Box& b) {
                      return "error 75: Can't write registry " + b.registry.string() + ": its lock file " +
                             b.lock.string() + " is not a regular file";
                    },
                    nullptr},
        PlantedCase{"LockHeldByAnotherProcess", false,
                    [](Box& b) {
                      b.holder.emplace(b.lock, ::geteuid());
                      ASSERT_TRUE(b.holder->held());
                    },
                    heldBySomeoneElse, [](const Box& b) { EXPECT_FALSE(hasWidget(b.registry)); }},
        PlantedCase{"LockHeldByAnotherUser", true,
                    [](Box& b) {
                      b.holder.emplace(b.lock, Nobody);
                      ASSERT_TRUE(b.holder->held());
                    },
                    heldBySomeoneElse, nullptr},
        // The name older writers always used, taken by root in a sticky folder,
        // where the writer may not remove it.
        PlantedCase{"StagingNameTakenByAnotherUser", true,
                    [](Box& b) {
                      std::ofstream(b.folder / ".registry.json.new") << "squatted";
                      b.writer = Nobody;
                    },
                    written,
                    [](const Box& b) {
                      // The writer's file, which root does not trust: read as text.
                      EXPECT_NE(slurp(b.registry).find("Test.Widget"), std::string::npos);
                      EXPECT_EQ(slurp(b.folder / ".registry.json.new"), "squatted");
                    }},
        // Written through to the file the link names, under that file's lock.
        PlantedCase{"RegistryIsALink", false, plantRegistryLink, written,
                    [](const Box& b) {
                      EXPECT_TRUE(fs::is_symlink(b.registry));
                      EXPECT_TRUE(hasWidget(b.folder / "real" / "registry.json"));
                      EXPECT_TRUE(fs::exists(b.folder / "real" / "registry.json.lock"));
                      EXPECT_FALSE(fs::exists(b.lock));
                    }},
        PlantedCase{"RegistryIsALinkWhoseFileIsLocked", false,
                    [](Box& b) {
                      plantRegistryLink(b);
                      b.holder.emplace(b.folder / "real" / "registry.json.lock", ::geteuid());
                      ASSERT_TRUE(b.holder->held());
                    },
                    [](const Box& b) {
                      return "error 75: Can't write registry " + (b.folder / "real" / "registry.json").string() +
                             ": its lock file " + (b.folder / "real" / "registry.json.lock").string() +
                             " is held by another process, which did not let it go within 200 ms";
                    },
                    nullptr},
        PlantedCase{"RegistryIsALinkToNothing", false,
                    [](Box& b) { fs::create_symlink("missing.json", b.registry); },
                    [](const Box& b) {
                      return "error 75: Can't write registry " + b.registry.string() +
                             ": it is a symbolic link to missing.json, which leads to no file (No such file or "
                             "directory); a link is written through only to an existing registry";
                    },
                    [](const Box& b) {
                      EXPECT_FALSE(fs::exists(b.folder / "missing.json"));
                      EXPECT_TRUE(fs::is_symlink(b.registry));
                    }},
        PlantedCase{"RegistryIsALinkOfAnotherUser", true,
                    [](Box& b) {
                      plantRegistryLink(b);
                      ASSERT_EQ(::lchown(b.registry.c_str(), Nobody, Nobody), 0);
                    },
                    [](const Box& b) {
                      return "error 70: Permission denied: registry " + b.registry.string() +
                             " is not written: it is a symbolic link owned by user 65534, neither you nor root";
                    },
                    [](const Box& b) { EXPECT_FALSE(hasWidget(b.folder / "real" / "registry.json")); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
