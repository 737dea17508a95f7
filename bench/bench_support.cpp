/*
 * Keeps one keyboard for the benchmarks to share, made on demand and stepped through its keys by
 * name, with paint() turning the event loop after a change. The process's class table is shared
 * too: addInProcessClasses() must fill it before a FromRegistry can take a class out for its
 * lifetime.
 */
#include "bench_support.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

#include <halmoret/automation/class_table.h>
#include "components/classes.h"
#include "forms_testing/qt_window.h"
#include <halmoret/host/progids.h>

namespace halmoret::bench {

using automation::Arg;

double percentile99(const std::vector<double>& values) {
  if (values.empty()) return 0;
  std::vector<double> v = values;
  std::sort(v.begin(), v.end());
  // Nearest rank, no interpolation: 150 values give ceil(148.5) = 149, so index 148, the second
  // largest.
  return v[static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(v.size()))) - 1];
}

void paint() {
  QCoreApplication::processEvents();
  // What the pass posted: the keyboard's frames ask for their painting after
  // the step, so it comes one pass later.
  QCoreApplication::sendPostedEvents();
}

Keyboard::Keyboard() {
  object = automation::CreateObject(host::progid::Scannable).value();
  identity = automation::ClsidFromProgId(host::progid::Publisher).value();
  const auto handle = object->invoke("WindowOwner", "hWnd", {}).value().toI4();
  window = forms::qtWindowOf(*forms::formFromHandle(handle));
  setColor(0);
  // Passes identity on, so the lookup above has to come first.
  step();
  paint();
}

void Keyboard::step(const std::string& clsid) {
  object
      ->invoke("clsLindquay", "Timer", {Arg::byValue(nextKey), Arg::byValue(clsid), Arg::byValue(std::int16_t{0})})
      .value();
  // Goes 1, 2, 3, 4, then 4 % 4 + 1 = 1 again.
  nextKey = static_cast<std::int16_t>(nextKey % 4 + 1);
}

void Keyboard::setColor(std::int16_t directed) {
  object->invoke("clsLindquay", "SetColor", {Arg::byValue(Pale), Arg::byValue(Strong), Arg::byValue(directed)})
      .value();
}

namespace {

std::unique_ptr<Keyboard> theKeyboard;
std::vector<std::function<void()>> ends;

}  // namespace

// The reference dies with dropKeyboard(), so fetch it again afterwards.
Keyboard& keyboard() {
  if (!theKeyboard) theKeyboard = std::make_unique<Keyboard>();
  return *theKeyboard;
}

void dropKeyboard() {
  theKeyboard.reset();
  paint();
}

void atTeardown(std::function<void()> end) { ends.push_back(std::move(end)); }

void teardown() {
  dropKeyboard();
  // Runs in the order given; clearing then keeps a second teardown() from repeating them.
  for (auto& end : ends) end();
  ends.clear();
  paint();
}

void addInProcessClasses() {
  for (automation::ClassInfo& c : components::classes()) automation::ClassTable::process().add(std::move(c));
}

FromRegistry::FromRegistry(std::string progId) {
  const automation::ClassInfo* entry = automation::ClassTable::process().findByProgId(progId);
  if (!entry) throw std::logic_error(progId + " is not in the process's table");
  // Copied before the removal, as the destructor puts this entry back.
  hidden_ = *entry;
  automation::ClassTable::process().remove(progId);
}

FromRegistry::~FromRegistry() { automation::ClassTable::process().add(std::move(hidden_)); }

}  // namespace halmoret::bench
