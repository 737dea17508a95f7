#pragma once
// The host's own window in the interactive session: how to use the switch,
// and a log of what its hub and sentence components heard. A screen reader
// finds it as a frame named after the host; closing it ends the session.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "refhost/options.h"

namespace halmoret::refhost {

class HostWindow {
 public:
  // Needs the Qt application; shows the window.
  explicit HostWindow(ScanMode mode);
  ~HostWindow();
  HostWindow(const HostWindow&) = delete;
  HostWindow& operator=(const HostWindow&) = delete;

  void add(const std::string& line);
  // The lines of the log, oldest first.
  std::vector<std::string> lines() const;
  // Hears the keys typed on the window that are not the switch (Qt::Key).
  void onKey(std::function<void(int key)> handler);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace halmoret::refhost
