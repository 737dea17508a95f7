#pragma once
// PATH for one test: a folder of its own, with or without a fake espeak-ng,
// and no speech service to be found (libspeechd's address is a socket in that
// folder that nothing listens on), whatever runs on the machine.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace halmoret::testing_support {

class SpeechPath {
 public:
  SpeechPath() {
    std::string pattern = (std::filesystem::temp_directory_path() / "halmoret-speech-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    if (const char* path = std::getenv("PATH")) savedPath_ = path;
    if (const char* address = std::getenv("SPEECHD_ADDRESS")) savedAddress_ = address;
    ::setenv("PATH", dir_.c_str(), 1);
    ::setenv("SPEECHD_ADDRESS", ("unix_socket:" + (dir_ / "no-service").string()).c_str(), 1);
  }
  ~SpeechPath() {
    ::setenv("PATH", savedPath_.c_str(), 1);
    if (savedAddress_.empty()) ::unsetenv("SPEECHD_ADDRESS");
    else ::setenv("SPEECHD_ADDRESS", savedAddress_.c_str(), 1);
    std::filesystem::remove_all(dir_);
  }
  SpeechPath(const SpeechPath&) = delete;
  SpeechPath& operator=(const SpeechPath&) = delete;

  // An espeak-ng that appends its arguments to `runs` and then runs `body`.
  void fake(const std::string& body) const {
    const std::filesystem::path program = dir_ / "espeak-ng";
    std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >>\"" << runs().string()
                           << "\"\n" << body;
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  }
  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path runs() const { return dir_ / "runs"; }
  std::string ran() const {
    std::ostringstream text;
    text << std::ifstream(runs()).rdbuf();
    return text.str();
  }

 private:
  std::filesystem::path dir_;
  std::string savedPath_;
  std::string savedAddress_;
};

}  // namespace halmoret::testing_support
