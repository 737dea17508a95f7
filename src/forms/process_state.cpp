/*
 * Holds the process-wide state, built when get is first called.
 */
#include "forms/process_state.h"

namespace halmoret::forms {

ProcessState& ProcessState::get() {
  static ProcessState state;
  return state;
}

}  // namespace halmoret::forms
