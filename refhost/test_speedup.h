#pragma once
// For tests only: HALMORET_TEST_SPEEDUP=N (2 to 1000) runs a scripted host
// N times faster. The keyboard reads it too and registers N times sooner;
// the host shortens each script `wait` N times and shows timer intervals
// as the keyboard would run them unhurried, so transcripts stay the same.

namespace halmoret::refhost {

// N, or 1 when the variable is not set or out of range.
int testSpeedup();

}  // namespace halmoret::refhost
