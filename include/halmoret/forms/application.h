#pragma once
// The Qt application the kit's forms live in, for a program that has none of
// its own (the reference host, tests). A host with its own Qt application
// does not need this.

#include <memory>

namespace halmoret::forms {

class Application {
 public:
  /// Creates the application unless one exists already; argc and argv must
  /// outlive it. Its thread is the application's thread, the one every call
  /// into the runtime and the keyboards is made on. Throws automation::Error
  /// 5 while an application is closing (ended inside a call that has not
  /// returned yet), or 1000 (errc::WrongThread) on a thread other than the
  /// one the runtime was first used on.
  Application(int& argc, char** argv);
  /// Ends the application it created. Every window is closed first: a
  /// keyboard that outlives the application fails its calls with 91 and can
  /// still be released. Ended inside a call (a host's callback), Qt's
  /// application goes when the outermost call returns, and the event loops
  /// running return at once; until then no keyboard can be created (5).
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Runs the event loop until the application quits; its exit code.
  int exec();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// Runs the event loop for `milliseconds`, delivering input, timer ticks and
/// painting; 0 delivers what is pending and returns. Without an application,
/// or while it is closing, returns at once. On the application's thread only.
void runEventLoop(int milliseconds);

}  // namespace halmoret::forms
