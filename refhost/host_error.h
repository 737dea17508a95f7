#pragma once
// The reference host's own failures: a bad command line, a malformed script.
// Each says in what() what is wrong, for the person who started the host.
// Failures of the keyboard or its runtime stay automation::Error.

#include <stdexcept>

namespace halmoret::refhost {

class HostError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace halmoret::refhost
