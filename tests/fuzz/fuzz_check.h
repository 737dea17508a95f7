#pragma once
// What a fuzz target does when a property it checks does not hold: say which
// and abort, so the fuzzer keeps the input as a crash.

#include <cstdio>
#include <cstdlib>
#include <string>

namespace halmoret::fuzzing {

[[noreturn]] inline void violated(const std::string& what) {
  std::fprintf(stderr, "fuzz property violated: %s\n", what.c_str());
  std::abort();
}

}  // namespace halmoret::fuzzing
