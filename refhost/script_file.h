#pragma once
// Reading a host script from a file or standard input, within bounds: only a
// regular file (or "-", standard input) of at most MaxScriptBytes is read,
// so a directory, a device such as /dev/zero or a huge file is refused with
// one line instead of an empty run or memory without end.

#include <cstddef>
#include <string>

namespace halmoret::refhost {

// A script is a few hundred lines; a megabyte is far beyond any real one.
inline constexpr std::size_t MaxScriptBytes = 1024 * 1024;

struct ScriptFile {
  std::string text;
  std::string problem;  // empty when read: "the script /tmp is not a regular file"
};

// `path` is a file, or "-" for standard input.
ScriptFile readScriptFile(const std::string& path);

}  // namespace halmoret::refhost
