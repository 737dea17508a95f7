// Host scripts come from users' files: any text must parse or be refused
// with a ScriptError naming a line of the script, never crash or throw
// anything else.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "refhost/script.h"

namespace {

using halmoret::fuzzing::violated;

int lineCount(std::string_view text) {
  int lines = 1;
  for (char c : text) lines += c == '\n';
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    for (const halmoret::refhost::Command& c : halmoret::refhost::parseScript(text, "fuzz"))
      if (c.line < 1 || c.line > lineCount(text)) violated("a command on a line the script does not have");
  } catch (const halmoret::refhost::ScriptError& e) {
    const std::string prefix = "fuzz:" + std::to_string(e.line()) + ": ";
    if (e.line() < 1 || e.line() > lineCount(text)) violated("an error on a line the script does not have");
    if (std::string_view(e.what()).substr(0, prefix.size()) != prefix) violated("an error that does not say where");
  }
  const std::int16_t code = halmoret::refhost::keyCodeFromName(text.substr(0, 8));
  if (code < 0 || code > 255) violated("a key code outside 1 to 255");
  return 0;
}
