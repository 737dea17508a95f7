/*
 * Reads a script whole into memory, handing back any trouble as text in the result. A path is
 * opened and checked through its descriptor, then goes through the same bounded loop as standard
 * input. That loop counts for itself, since a pipe has no size to ask for and a file may grow
 * after the check.
 */
#include "refhost/script_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace halmoret::refhost {

namespace {

std::string tooLarge(const std::string& name) {
  return "the script " + name + " is larger than " + std::to_string(MaxScriptBytes) + " bytes";
}

// Reads to the end, or one byte past the limit.
ScriptFile readBounded(int fd, const std::string& name) {
  ScriptFile out;
  char buffer[65536];
  // A text of exactly 1048576 bytes goes round once more, so that read can return 0 and accept it;
  // a longer one leaves the loop and is refused.
  while (out.text.size() <= MaxScriptBytes) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return out;
    if (n < 0) {
      if (errno == EINTR) continue;
      return {{}, "cannot read the script " + name + ": " + std::strerror(errno)};
    }
    out.text.append(buffer, static_cast<std::size_t>(n));
  }
  return {{}, tooLarge(name)};
}

}  // namespace

ScriptFile readScriptFile(const std::string& path) {
  if (path == "-") return readBounded(STDIN_FILENO, "<stdin>");
  // Not blocking: a FIFO is refused below, never waited on.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return {{}, "cannot read the script " + path + ": " + std::strerror(errno)};
  struct stat st {};
  ScriptFile out;
  if (::fstat(fd, &st) != 0)
    out.problem = "cannot read the script " + path + ": " + std::strerror(errno);
  else if (!S_ISREG(st.st_mode))
    out.problem = "the script " + path + " is not a regular file";
  else if (static_cast<std::size_t>(st.st_size) > MaxScriptBytes)
    out.problem = tooLarge(path);
  else
    out = readBounded(fd, path);
  ::close(fd);
  return out;
}

}  // namespace halmoret::refhost
