#pragma once
/// \file
/// The Qt application the kit's forms live in, for a program that has none of
/// its own (the reference host, tests). A host with its own Qt application
/// does not need this.
///
/// Threads: the thread that creates the application is the application's
/// thread: the event loop runs on it, and every keyboard and every call of
/// the runtime is made on it.

#include <memory>

#include <halmoret/forms/forms_export.h>

namespace halmoret::forms {

/// The process's Qt application, while this object lives. One per process;
/// keyboards need it before they are created.
class HALMORET_FORMS_EXPORT Application {
 public:
  /// Creates the application unless one exists already (then this object
  /// owns nothing); argc and argv, as main received them, must outlive it.
  /// QT_QPA_PLATFORM=offscreen needs no display. Its thread is the application's thread, the one every call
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

  /// Runs the event loop until the application quits; its exit code.
  int exec();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// Runs the event loop for `milliseconds`, delivering input, timer ticks and
/// painting; 0 delivers what is pending and returns. Without an application,
/// or while it is closing, returns at once. On the application's thread only.
HALMORET_FORMS_EXPORT void runEventLoop(int milliseconds);

}  // namespace halmoret::forms
