// A turn of the event loop (a zero-time timer posted, then fired) while a
// switch device floods the host with presses, each costing the host 50 us
// (a scan step's share), against the same turn with the device quiet: the
// wait a repaint or a key has while a device floods.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/input.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTimer>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include <halmoret/forms/application.h>
#include <halmoret/hostkit/device_switch_loop.h>

namespace halmoret::bench {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class Flood {
 public:
  explicit Flood(bool flooding) {
    std::string pattern = (fs::temp_directory_path() / "hm-flood-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    const fs::path fifo = dir_ / "event0";
    ::mkfifo(fifo.c_str(), 0600);
    writer_ = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    hostkit::DeviceSwitchConfig config;
    config.device = fifo.string();
    config.selectCodes = {KEY_SPACE};
    device_ = std::make_unique<hostkit::LoopDeviceSwitch>(
        config, [](const hostkit::SwitchEvent&) { std::this_thread::sleep_for(std::chrono::microseconds(50)); },
        [](const std::string&) {});
    if (flooding) thread_ = std::thread([this] { write(); });
  }
  ~Flood() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    device_.reset();
    ::close(writer_);
    fs::remove_all(dir_);
  }

 private:
  void write() {
    // Within PIPE_BUF: each write is whole or refused, the records never cut.
    std::vector<input_event> chunk(PIPE_BUF / sizeof(input_event));
    for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = {.time = {}, .type = EV_KEY, .code = KEY_SPACE, .value = int(i % 2)};
    while (!stop_)
      if (::write(writer_, chunk.data(), chunk.size() * sizeof(input_event)) < 0) ::usleep(200);  // full
  }

  fs::path dir_;
  int writer_ = -1;
  std::unique_ptr<hostkit::LoopDeviceSwitch> device_;
  std::atomic<bool> stop_ = false;
  std::thread thread_;
};

void loopTurn(benchmark::State& state, bool flooding) {
  Flood flood(flooding);
  forms::runEventLoop(20);  // the reading under way
  for (auto _ : state) {
    bool fired = false;
    const auto start = Clock::now();
    QTimer::singleShot(0, [&] { fired = true; });
    const auto deadline = start + std::chrono::seconds(10);
    while (!fired && Clock::now() < deadline) forms::runEventLoop(0);
    if (!fired) state.SkipWithError("the event loop never came round");
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
}

void BM_LoopTurnWhileADeviceFloods(benchmark::State& state) { loopTurn(state, true); }
void BM_LoopTurnDeviceQuiet(benchmark::State& state) { loopTurn(state, false); }

BENCHMARK(BM_LoopTurnWhileADeviceFloods)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5);
BENCHMARK(BM_LoopTurnDeviceQuiet)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(5);

}  // namespace
}  // namespace halmoret::bench
