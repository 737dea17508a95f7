#pragma once
// A fixture that points the registry at a file in a fresh folder of this
// test's own (beside the registry CTest names, else in the temp folder) and
// removes the folder afterwards, so no test sees another's entries, files or
// cached registry, nor the user's home.

#include <gtest/gtest.h>
#include <halmoret/automation/registry.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <algorithm>
#include <sstream>
#include <string>

class RegistryFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::path base = std::filesystem::temp_directory_path();
    if (const char* set = std::getenv("HALMORET_REGISTRY"); set && *set) {
      saved_ = set;
      base = std::filesystem::path(set).parent_path();
    }
    std::string folder = (base / "halmoret-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(folder.data()), nullptr) << folder;
    folder_ = folder;
    path_ = folder_ / "registry.json";
    ::setenv("HALMORET_REGISTRY", path_.c_str(), 1);
  }
  void TearDown() override {
    std::filesystem::remove_all(folder_);
    if (saved_) ::setenv("HALMORET_REGISTRY", saved_->c_str(), 1);
    else ::unsetenv("HALMORET_REGISTRY");
  }

  const std::filesystem::path& path() const { return path_; }
  // A private folder of this test, holding the registry.
  const std::filesystem::path& folder() const { return folder_; }
  void write(const std::string& text) const { std::ofstream(path_, std::ios::binary) << text; }
  std::string read() const {
    std::ostringstream out;
    out << std::ifstream(path_, std::ios::binary).rdbuf();
    return out.str();
  }

 private:
  std::optional<std::string> saved_;
  std::filesystem::path folder_, path_;
};

// The type library registered under `guid`, or nullptr.
inline const halmoret::automation::RegisteredTypeLibrary* findTypeLibrary(const halmoret::automation::Registry& r,
                                                                           std::string_view guid) {
  auto it = std::find_if(r.typeLibraries().begin(), r.typeLibraries().end(),
                         [&](const halmoret::automation::RegisteredTypeLibrary& t) { return t.guid == guid; });
  return it == r.typeLibraries().end() ? nullptr : &*it;
}

// Runs `body` in a forked child, as another process (or, after a setuid
// there, another user) would, and gives back the text it returned, or
// "killed by signal N" when something killed it. The child never returns.
inline std::string inChild(const std::function<std::string()>& body) {
  int channel[2];
  if (::pipe(channel) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    std::string answer;
    try {
      answer = body();
    } catch (...) {
      answer = "threw";
    }
    for (std::size_t done = 0; done < answer.size();) {
      const ssize_t n = ::write(channel[1], answer.data() + done, answer.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string answer;
  char buffer[512];
  for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<std::size_t>(n));
  ::close(channel[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return answer;
}

// "ok", or the error's number and text.
inline std::string outcome(const halmoret::automation::Status& s) {
  return s ? "ok" : halmoret::automation::toString(s.error());
}
