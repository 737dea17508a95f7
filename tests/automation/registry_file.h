#pragma once
// A fixture that points the registry at this test's own file and removes it
// around each test, so no test sees another's entries or the user's home.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class RegistryFile : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* set = std::getenv("HALMORET_REGISTRY"); set && *set) {
      path_ = set;
    } else {
      path_ = std::filesystem::temp_directory_path() /
              ("halmoret-test-" + std::to_string(::getpid()) + "-registry.json");
      ::setenv("HALMORET_REGISTRY", path_.c_str(), 1);
    }
    std::filesystem::remove(path_);
  }
  void TearDown() override { std::filesystem::remove(path_); }

  const std::filesystem::path& path() const { return path_; }
  void write(const std::string& text) const { std::ofstream(path_, std::ios::binary) << text; }
  std::string read() const {
    std::ostringstream out;
    out << std::ifstream(path_, std::ios::binary).rdbuf();
    return out.str();
  }

 private:
  std::filesystem::path path_;
};
