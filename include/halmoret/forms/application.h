#pragma once
// The Qt application the kit's forms live in, for a program that has none of
// its own (the reference host, tests). A host with its own Qt application
// does not need this.

#include <memory>

#include <halmoret/forms/forms_export.h>

namespace halmoret::forms {

class HALMORET_FORMS_EXPORT Application {
 public:
  // Creates the application unless one exists already; argc and argv must
  // outlive it.
  Application(int& argc, char** argv);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Runs the event loop until the application quits; its exit code.
  int exec();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Runs the event loop for `milliseconds`, delivering input, timer ticks and
// painting; 0 delivers what is pending and returns.
HALMORET_FORMS_EXPORT void runEventLoop(int milliseconds);

}  // namespace halmoret::forms
