#pragma once
// A fixture that points the registry at a file in a fresh folder of this
// test's own (beside the registry CTest names, else in the temp folder) and
// removes the folder afterwards, so no test sees another's entries, files or
// cached registry, nor the user's home.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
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
