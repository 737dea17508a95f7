/*
 * Reads the test speed-up from the environment afresh on each call and falls back to 1.
 */
#include "refhost/test_speedup.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

namespace halmoret::refhost {

int testSpeedup() {
  const char* value = std::getenv("HALMORET_TEST_SPEEDUP");
  int speedup = 1;
  // Text that does not start with a number, or overflows an int, leaves the 1 in place; "20x"
  // gives 20.
  if (value) std::from_chars(value, value + std::strlen(value), speedup);
  return speedup > 1 && speedup <= 1000 ? speedup : 1;
}

}  // namespace halmoret::refhost
