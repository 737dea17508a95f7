#pragma once
// The settings' C handle, shared by the C faces that take one.

#include <string>
#include <vector>

#include <halmoret/hostkit/settings.h>
#include <halmoret/hostkit/settings_c.h>

struct halmoret_settings {
  halmoret::hostkit::Settings settings;
  std::vector<std::string> problems;  // of the last load
};
