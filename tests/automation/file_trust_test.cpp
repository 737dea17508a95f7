// Modules and registries are used only from files and folders that no one
// but the user or root can change, and a file that may not be read is
// "Permission denied".
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>

#include <halmoret/automation/module.h>
#include <halmoret/automation/registry.h>
#include "registry_file.h"

namespace {

using namespace halmoret::automation;
namespace fs = std::filesystem;

constexpr uid_t Me = static_cast<uid_t>(-1);
constexpr uid_t Nobody = 65534;
constexpr uid_t Root = 0;

const char* const ValidRegistry = R"({"format": 1, "classes": [], "interfaces": [], "typeLibraries": []})";

// The two kinds of file the runtime trusts, each made at `file` and used.
struct Kind {
  const char* name;  // as the error names it
  const char* file;
  std::function<void(const fs::path&)> make;
  std::function<Status(const fs::path&)> use;
};

const Kind Kinds[] = {
    {"module", "libfake.so", [](const fs::path& p) { fs::copy_file(FAKE_SERVER, p); },
     [](const fs::path& p) -> Status {
       Result<Module*> m = Module::load(p.string());
       if (!m) return m.error();
       return Done{};
     }},
    {"registry", "registry.json", [](const fs::path& p) { std::ofstream(p) << ValidRegistry; },
     [](const fs::path& p) -> Status {
       Result<Registry> r = Registry::load(p);
       if (!r) return r.error();
       return Done{};
     }},
};

enum class Refused { No, Folder, File };

struct TrustCase {
  const char* name;
  mode_t folderMode, fileMode;
  uid_t folderOwner, fileOwner;
  Refused refused;
  const char* why;  // after "the folder F " or "the file F "
};

class FileTrustTest : public RegistryFile, public ::testing::WithParamInterface<TrustCase> {};

TEST_P(FileTrustTest, RefusesWhatOthersCouldChange) {
  const TrustCase& c = GetParam();
  const bool root = ::geteuid() == 0;
  for (uid_t owner : {c.folderOwner, c.fileOwner})
    if (owner != Me && !root) GTEST_SKIP() << "only root can give a file to another owner";
  auto own = [](const fs::path& p, uid_t owner) {
    if (owner != Me) {
      ASSERT_EQ(::chown(p.c_str(), owner, static_cast<gid_t>(-1)), 0) << p;
    }
  };
  for (const Kind& kind : Kinds) {
    SCOPED_TRACE(kind.name);
    const fs::path box = folder() / (std::string("box-") + kind.name);
    const fs::path file = box / kind.file;
    fs::create_directory(box);
    kind.make(file);
    own(file, c.fileOwner);
    own(box, c.folderOwner);
    ASSERT_EQ(::chmod(file.c_str(), c.fileMode), 0);
    ASSERT_EQ(::chmod(box.c_str(), c.folderMode), 0);

    const Status used = kind.use(file);
    ::chmod(box.c_str(), 0755);  // so that the folder can be removed
    if (c.refused == Refused::No) {
      EXPECT_TRUE(used) << toString(used.error());
      continue;
    }
    ASSERT_FALSE(used);
    EXPECT_EQ(used.error().number(), errc::PermissionDenied);
    EXPECT_EQ(used.error().description(),
              "Permission denied: " + std::string(kind.name) + " " + file.string() + " is not used: " +
                  (c.refused == Refused::Folder ? "the folder " + box.string() : "the file " + file.string()) + " " +
                  c.why);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Trust, FileTrustTest,
    ::testing::Values(
        TrustCase{"Private", 0755, 0644, Me, Me, Refused::No, ""},
        TrustCase{"ReadOnlyForEveryone", 0555, 0444, Me, Me, Refused::No, ""},
        TrustCase{"RootOwned", 0755, 0644, Root, Root, Refused::No, ""},
        TrustCase{"FileGroupWritable", 0755, 0664, Me, Me, Refused::File, "is writable by its group (mode 0664)"},
        TrustCase{"FileWorldWritable", 0755, 0666, Me, Me, Refused::File, "is writable by other users (mode 0666)"},
        TrustCase{"FileOfAnotherUser", 0755, 0644, Me, Nobody, Refused::File,
                  "is owned by user 65534, neither you nor root"},
        TrustCase{"FolderGroupWritable", 0775, 0644, Me, Me, Refused::Folder, "is writable by its group (mode 0775)"},
        TrustCase{"FolderWorldWritable", 0777, 0644, Me, Me, Refused::Folder,
                  "is writable by other users (mode 0777)"},
        TrustCase{"FolderOfAnotherUser", 0755, 0644, Nobody, Me, Refused::Folder,
                  "is owned by user 65534, neither you nor root"},
        // Like /tmp: others may add entries but not replace anyone else's.
        TrustCase{"StickyRootFolder", 01777, 0644, Root, Me, Refused::No, ""},
        // Its owner can still replace what others put in it.
        TrustCase{"StickyFolderOfAnotherUser", 01777, 0644, Nobody, Me, Refused::Folder,
                  "is owned by user 65534, neither you nor root"},
        // The sticky bit protects entries of a folder, not a file's contents.
        TrustCase{"StickyWorldWritableFile", 0755, 01666, Root, Root, Refused::File,
                  "is writable by other users (mode 1666)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs `use` as a user who is not root, since root may read anything: in a
// child process as nobody when this is root. The error it returns, if any.
std::optional<std::pair<std::int32_t, std::string>> asOrdinaryUser(const std::function<Status()>& use) {
  auto run = [&]() -> std::optional<std::pair<std::int32_t, std::string>> {
    const Status s = use();
    if (s) return std::nullopt;
    return std::make_pair(s.error().number(), s.error().description());
  };
  if (::geteuid() != 0) return run();
  int channel[2];
  if (::pipe(channel) != 0) return std::make_pair(-1, std::string("no pipe"));
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    std::string answer = "ok";
    if (::setgid(Nobody) != 0 || ::setuid(Nobody) != 0) answer = "setuid failed";
    else if (auto failed = run()) answer = std::to_string(failed->first) + " " + failed->second;
    (void)!::write(channel[1], answer.data(), answer.size());
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string answer;
  char buffer[512];
  for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, n);
  ::close(channel[0]);
  ::waitpid(child, nullptr, 0);
  if (answer == "ok") return std::nullopt;
  const auto space = answer.find(' ');
  if (space == std::string::npos) return std::make_pair(-1, answer);
  return std::make_pair(std::stoi(answer.substr(0, space)), answer.substr(space + 1));
}

TEST_F(RegistryFile, UnreadableModuleOrRegistryIsPermissionDenied) {
  // Everyone may pass through the folder; only the file's owner may read it.
  fs::permissions(folder(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  for (const Kind& kind : Kinds) {
    SCOPED_TRACE(kind.name);
    const fs::path file = folder() / kind.file;
    kind.make(file);
    ASSERT_EQ(::chmod(file.c_str(), ::geteuid() == 0 ? 0600 : 0200), 0);
    const auto failed = asOrdinaryUser([&] { return kind.use(file); });
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->first, errc::PermissionDenied) << failed->second;
    EXPECT_EQ(failed->second, "Permission denied: " + std::string(kind.name) + " " + file.string());
  }
}

// The sticky exception as an ordinary user meets it: as root, a folder
// "owned by you or root" is one owned by root, so only a user who is not
// root can tell "a sticky folder of root's" from "a sticky folder of anyone
// allowed". The user here is nobody, in a child process.
struct StickyCase {
  const char* name;
  uid_t folderOwner;
  const char* why;  // after "the folder F ", or "" when trusted
};

class StickyFolderTest : public ::testing::TestWithParam<StickyCase> {};

TEST_P(StickyFolderTest, IsTrustedOnlyWhenRootOwnsIt) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run the case as an ordinary user (uid 65534) and to give folders to other owners";
  const StickyCase& c = GetParam();
  std::string base = (fs::temp_directory_path() / "halmoret-sticky-XXXXXX").string();
  ASSERT_NE(::mkdtemp(base.data()), nullptr);
  const std::unique_ptr<std::string, void (*)(std::string*)> removed(&base, [](std::string* b) { fs::remove_all(*b); });
  fs::permissions(base, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  for (const Kind& kind : Kinds) {
    SCOPED_TRACE(kind.name);
    const fs::path box = fs::path(base) / kind.name;
    const fs::path file = box / kind.file;
    fs::create_directory(box);
    kind.make(file);
    ASSERT_EQ(::chown(file.c_str(), Nobody, Nobody), 0);
    ASSERT_EQ(::chown(box.c_str(), c.folderOwner, static_cast<gid_t>(-1)), 0);
    ASSERT_EQ(::chmod(box.c_str(), 01777), 0);
    const auto failed = asOrdinaryUser([&] { return kind.use(file); });
    if (*c.why == '\0') {
      EXPECT_FALSE(failed.has_value()) << failed->second;
      continue;
    }
    ASSERT_TRUE(failed.has_value());
    EXPECT_EQ(failed->first, errc::PermissionDenied);
    EXPECT_EQ(failed->second, "Permission denied: " + std::string(kind.name) + " " + file.string() +
                                  " is not used: the folder " + box.string() + " " + c.why);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Trust, StickyFolderTest,
    ::testing::Values(StickyCase{"OfRoot", Root, ""},
                      StickyCase{"OfTheUser", Nobody, "is writable by other users (mode 1777)"},
                      StickyCase{"OfAnotherUser", 2, "is owned by user 2, neither you nor root"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
