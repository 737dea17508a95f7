// What the runtime adds: creating the keyboard by ProgID through the registry
// against the process's own table, an invoke by name against a direct C++
// call of the same operation, and the keyboard's identity looked up by ProgID
// (as a host script's `id` does) against the identity written out.

#include <benchmark/benchmark.h>

#include <memory>

#include <halmoret/automation/class_table.h>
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
SINGLE_CALLS(BM_TimerDirect);
SINGLE_CALLS(BM_TimerIdentityByProgId);
SINGLE_CALLS(BM_TimerIdentityLiteral);

}  // namespace
}  // namespace halmoret::bench
