// What the runtime adds: creating the keyboard by ProgID through the registry
// against the process's own table, an invoke by name against a direct C++
// call of the same operation, and the keyboard's identity looked up by ProgID
// (as a host script's `id` does) against the identity written out.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <halmoret/automation/class_table.h>
#include <halmoret/automation/registry.h>
#include "bench_support.h"
#include "core/keyboard.h"
#include <halmoret/host/progids.h>
#include "window/frm_halmoret.h"

namespace halmoret::bench {
namespace {

using automation::ObjectPtr;

// No other Scannable holds a window, so every creation prepares one, as a
// host's first keyboard does. Only the creation is timed.
void create(benchmark::State& state) {
  dropKeyboard();
  ObjectPtr made;
  for (auto _ : state) made = automation::CreateObject(host::progid::Scannable).value();
  made.reset();
  paint();
}

void BM_CreateFromTable(benchmark::State& state) { create(state); }

// The module was loaded and the registry read by an earlier creation.
void BM_CreateByRegistry(benchmark::State& state) {
  FromRegistry byRegistry(host::progid::Scannable);
  static const bool loaded = (automation::CreateObject(host::progid::Scannable).value(), true);
  (void)loaded;
  create(state);
}

// The item step that BM_ScanStepUnpainted invokes by name, as a direct call
// of the keyboard logic on a window of its own.
// A registry of 1,000 other classes beside the keyboard's, as on a machine
// with many components registered: a copy of the run's registry, where the
// module is registered, with a module of one class for each.
const std::filesystem::path& largeRegistry() {
  static const std::filesystem::path path = [] {
    constexpr int Others = 1000;
    const std::filesystem::path small = std::getenv("HALMORET_REGISTRY");
    std::filesystem::path large = small.parent_path() / "large-registry.json";
    std::filesystem::copy_file(small, large, std::filesystem::copy_options::overwrite_existing);
    const auto guid = [](int kind, int i) {
      char text[40];
      std::snprintf(text, sizeof text, "{%08X-0000-4000-8000-%012X}", kind, i);
      return std::string(text);
    };
    automation::Registry::update(large, [&](automation::Registry& registry) {
      for (int i = 0; i < Others; ++i) {
        const std::string name = "Other" + std::to_string(i);
        const automation::InterfaceInfo face{"_" + name, guid(1, i), {}};
        const automation::TypeLibrary library{
            name, guid(2, i), 1, 0, {automation::standardLibrary()}, {{name, "Others." + name, guid(3, i), &face, {&face}}}};
        registry.addServer(library, "/usr/lib/others/lib" + name + ".so");
      }
    }).value();
    return large;
  }();
  return path;
}

// While it lives, the process's registry is the large one; after, the run's
// own again, read again at once by a lookup there, so that the other
// benchmarks find it read and the next large one has to read its own.
// Made while the keyboard's class is hidden from the process's table.
class InLargeRegistry {
 public:
  InLargeRegistry() : small_(std::getenv("HALMORET_REGISTRY")) { setenv("HALMORET_REGISTRY", largeRegistry().c_str(), 1); }
  ~InLargeRegistry() {
    setenv("HALMORET_REGISTRY", small_.c_str(), 1);
    (void)automation::ClsidFromProgId(host::progid::Scannable);
  }
  InLargeRegistry(const InLargeRegistry&) = delete;
  InLargeRegistry& operator=(const InLargeRegistry&) = delete;

 private:
  std::string small_;
};

// As BM_CreateByRegistry, the large registry read already.
void BM_CreateByLargeRegistry(benchmark::State& state) {
  FromRegistry byRegistry(host::progid::Scannable);
  const InLargeRegistry large;
  automation::CreateObject(host::progid::Scannable).value();
  create(state);
}

// A host's first creation: the large registry not read yet (another was the
// process's until now), so the creation reads and parses it. The module is
// loaded already: a process loads it once.
void BM_FirstCreateByLargeRegistry(benchmark::State& state) {
  FromRegistry byRegistry(host::progid::Scannable);
  static const bool loaded = (automation::CreateObject(host::progid::Scannable).value(), true);
  (void)loaded;
  (void)automation::ClsidFromProgId(host::progid::Scannable);  // the run's registry is the one read
  const InLargeRegistry large;
  create(state);
}

void BM_TimerDirect(benchmark::State& state) {
  struct Direct {
    window::FrmHalmoret window;
    core::Keyboard logic{keyboard().identity};
    std::int16_t nextKey = 1;
    Direct() {
      window.Init(automation::True);
      window.setStrClassID(logic.strClassID());
      window.setTop(100);
      window.setLeft(1000);
      window.show();
      logic.SetColor(window, Pale, Strong, 0);
    }
    void step() {
      logic.scanStep(window, nextKey, logic.strClassID(), 0);
      nextKey = static_cast<std::int16_t>(nextKey % 4 + 1);
    }
  };
  static std::unique_ptr<Direct> direct;
  if (!direct) {
    direct = std::make_unique<Direct>();
    atTeardown([] { direct.reset(); });
  }
  direct->step();
  paint();
  for (auto _ : state) direct->step();
  paint();
}

// The identity as a host script's `id` gets it: by ProgID, which a host
// that creates the keyboard from its module finds in the registry.
void BM_TimerIdentityByProgId(benchmark::State& state) {
  Keyboard& kb = keyboard();
  kb.step();
  paint();
  FromRegistry byRegistry(host::progid::Publisher);
  for (auto _ : state) kb.step(automation::ClsidFromProgId(host::progid::Publisher).value());
  paint();
}

void BM_TimerIdentityLiteral(benchmark::State& state) {
  Keyboard& kb = keyboard();
  kb.step();
  paint();
  for (auto _ : state) kb.step(kb.identity);
  paint();
}

SINGLE_CALLS(BM_CreateFromTable);
SINGLE_CALLS(BM_CreateByRegistry);
SINGLE_CALLS(BM_CreateByLargeRegistry);
SINGLE_CALLS(BM_FirstCreateByLargeRegistry);
SINGLE_CALLS(BM_TimerDirect);
SINGLE_CALLS(BM_TimerIdentityByProgId);
SINGLE_CALLS(BM_TimerIdentityLiteral);

}  // namespace
}  // namespace halmoret::bench
