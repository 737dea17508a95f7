// halmoret-registry-bench: what the registry costs as it grows, with 0 (the
// baseline), 1,000, 10,000 and 100,000 classes of other modules in it:
//  - Start: what the reference host does to the registry before its window,
//    registering the keyboard module, unchanged, and looking up the class of
//    its first CreateObject in a registry it has not read before;
//  - FirstCreate: that lookup alone;
//  - Register: registering again, unchanged, a module of that many classes;
//  - List: `halmoret-register --list` as a process, its output thrown away.
// Each registry is made once, in a folder of the run's own.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <map>
#include <string>

#include <halmoret/automation/module.h>
#include <halmoret/automation/registry.h>

extern char** environ;

namespace {

using namespace halmoret::automation;
namespace fs = std::filesystem;

constexpr int ClassesPerModule = 100;

std::string guid(unsigned kind, unsigned long n) {
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-0000-4000-8000-%012lX}", kind, n);
  return text;
}

// `count` classes, each with an interface of its own of three members, as
// modules of ClassesPerModule classes (one of `count` when `oneModule`).
class OtherModules {
 public:
  OtherModules(long count, bool oneModule) {
    const long perModule = oneModule ? count : ClassesPerModule;
    for (long first = 0; first < count; first += perModule) {
      TypeLibrary& library = libraries_.emplace_back();
      library = {"Other", guid(0xB0000000u, static_cast<unsigned long>(first)), 1, 0, {}, {}};
      for (long n = first; n < std::min(count, first + perModule); ++n) {
        const auto id = static_cast<unsigned long>(n);
        const InterfaceInfo& info = interfaces_.emplace_back(InterfaceInfo{
            "_Other", guid(0xB1000000u, id),
            {{"Reset", {}}, {"Move", {{"x", VarType::I4, false}, {"y", VarType::I4, false}}}, {"Name", {}}}});
        library.classes.push_back({"Other", "Bench.Other" + std::to_string(n), guid(0xB2000000u, id), &info, {}});
      }
    }
  }
  void addTo(Registry& r) const {
    for (std::size_t m = 0; m < libraries_.size(); ++m) r.addServer(libraries_[m], "/bench/other" + std::to_string(m) + ".so");
  }
  const TypeLibrary& first() const { return libraries_.front(); }

 private:
  std::deque<InterfaceInfo> interfaces_;
  std::deque<TypeLibrary> libraries_;
};

fs::path folder() {
  static const fs::path made = [] {
    std::string name = (fs::temp_directory_path() / "halmoret-registry-bench-XXXXXX").string();
    if (!::mkdtemp(name.data())) std::abort();
    return fs::path(name);
  }();
  return made;
}

void check(const Status& s) {
  if (!s) {
    std::fprintf(stderr, "halmoret-registry-bench: %s\n", toString(s.error()).c_str());
    std::exit(1);
  }
}

// The registry of `others` other classes and the keyboard, made once; and a
// second one with one class more, so that the runtime, which keeps the
// registry it read while the file stays the same, reads one anew at each
// swap.
fs::path registryOf(long others, int which = 0) {
  const fs::path path = folder() / ("registry-" + std::to_string(others) + "-" + std::to_string(which) + ".json");
  if (fs::exists(path)) return path;
  const OtherModules modules(others + which, false);
  check(Registry::update(path, [&](Registry& r) { modules.addTo(r); }));
  ::setenv("HALMORET_REGISTRY", path.c_str(), 1);
  check(Module::load(HALMORET_MODULE_PATH).value()->registerServer());
  return path;
}

// The registry the runtime reads, as a copy of `source` renamed over it.
void useCopyOf(const fs::path& source) {
  const fs::path used = folder() / "used.json", copy = folder() / "used.json.copy";
  fs::copy_file(source, copy, fs::copy_options::overwrite_existing);
  fs::rename(copy, used);
  ::setenv("HALMORET_REGISTRY", used.c_str(), 1);
}

void lookUpScannable() {
  Result<Registry::Found> found = Registry::find("Halmoret.Scannable");
  if (!found || !found.value().entry) std::abort();
}

void BM_Start(benchmark::State& state) {
  const fs::path files[2] = {registryOf(state.range(0), 0), registryOf(state.range(0), 1)};
  Module* keyboard = Module::load(HALMORET_MODULE_PATH).value();
  static int swap = 0;  // across repetitions too, each a new call
  for (auto _ : state) {
    state.PauseTiming();
    useCopyOf(files[swap ^= 1]);
    state.ResumeTiming();
    check(keyboard->registerServer());
    lookUpScannable();
  }
}

void BM_FirstCreate(benchmark::State& state) {
  const fs::path files[2] = {registryOf(state.range(0), 0), registryOf(state.range(0), 1)};
  static int swap = 0;  // across repetitions too, each a new call
  for (auto _ : state) {
    state.PauseTiming();
    useCopyOf(files[swap ^= 1]);
    state.ResumeTiming();
    lookUpScannable();
  }
}

void BM_Register(benchmark::State& state) {
  const OtherModules module(std::max<long>(state.range(0), 1), true);
  const fs::path path = folder() / ("module-" + std::to_string(state.range(0)) + ".json");
  const auto add = [&](Registry& r) { r.addServer(module.first(), "/bench/module.so"); };
  check(Registry::update(path, add));
  for (auto _ : state) check(Registry::update(path, add));
}

void BM_List(benchmark::State& state) {
  const fs::path path = registryOf(state.range(0));
  ::setenv("HALMORET_REGISTRY", path.c_str(), 1);
  for (auto _ : state) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    char tool[] = REGISTER_TOOL, list[] = "--list";
    char* argv[] = {tool, list, nullptr};
    pid_t pid = -1;
    int status = 0;
    if (posix_spawn(&pid, tool, &actions, nullptr, argv, environ) != 0 || ::waitpid(pid, &status, 0) != pid ||
        status != 0)
      std::abort();
    posix_spawn_file_actions_destroy(&actions);
  }
}

void sizes(benchmark::internal::Benchmark* b) {
  b->Arg(0)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly();
}

BENCHMARK(BM_Start)->Apply(sizes);
BENCHMARK(BM_FirstCreate)->Apply(sizes);
BENCHMARK(BM_Register)->Apply(sizes);
BENCHMARK(BM_List)->Apply(sizes);

}  // namespace

int main(int argc, char** argv) {
  // Only the run's own registrations, never those installed on the machine.
  ::setenv("HALMORET_SYSTEM_REGISTRY", (folder() / "none").c_str(), 1);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::remove_all(folder());
  return 0;
}
