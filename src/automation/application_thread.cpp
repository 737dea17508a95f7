/*
 * Remembers the first calling thread in one atomic id and refuses the others.
 */
#include "automation/application_thread_p.h"

#include <atomic>
#include <thread>

namespace halmoret::automation {

namespace {

// A default id stands for no thread, hence unclaimed.
std::atomic<std::thread::id> owner{};

}  // namespace

Status onApplicationThread() {
  const std::thread::id self = std::this_thread::get_id();
  std::thread::id expected{};
  // A failed exchange writes the current owner into `expected`, so the owner's later calls pass
  // the second test.
  if (owner.compare_exchange_strong(expected, self) || expected == self) return Done{};
  return Error(errc::WrongThread);
}

}  // namespace halmoret::automation
