// Registry files come from disk, where anyone's tool or hand may have left
// anything. Each input is a registry file: it must load or be refused with
// 321 naming the file, never crash, throw anything else or take more than
// its size in memory; and a registry that loads writes out as a file that
// loads back to the same entries and writes out the same again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <halmoret/automation/registry.h>
#include "automation/registry_format_p.h"
#include "fuzz_check.h"

namespace {

namespace fs = std::filesystem;
using namespace halmoret::automation;
using halmoret::fuzzing::violated;

fs::path file;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const char* set = std::getenv("HALMORET_REGISTRY");
  file = set && *set ? fs::path(set) : fs::temp_directory_path() / "halmoret-registry-fuzz.json";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(text.size()));
  Result<Registry> loaded = Registry::load(file);
  if (!loaded) {
    const Error& e = loaded.error();
    if (e.number() != errc::BadFileFormat) violated("refused with " + std::to_string(e.number()) + ": " + e.description());
    if (e.description().rfind("Bad file format: registry " + file.string() + ": ", 0) != 0)
      violated("a refusal that does not name the file: " + e.description());
    return 0;
  }
  const std::string written = RegistryFormat::serialized(loaded.value());
  const Registry back = [&] {
    try {
      return RegistryFormat::parse(written, file);
    } catch (const Error& e) {
      violated("what it wrote does not load: " + e.description());
    }
  }();
  if (!back.sameEntries(loaded.value())) violated("what it wrote loads as other entries");
  if (RegistryFormat::serialized(back) != written) violated("writing it again gives another file");
  return 0;
}
