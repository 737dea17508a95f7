#pragma once
// The window system the host's windows come up on, chosen and checked before
// the Qt application is made: Qt ends a program whose window system cannot
// start with an abort, and the host says what is wrong instead, on one line,
// with exit status 1.

#include <string>
#include <vector>

namespace halmoret::refhost {

// Qt's platform for this environment: QT_QPA_PLATFORM when it is set (one
// name, or several separated by ';' for Qt to try in turn), else "wayland"
// when WAYLAND_DISPLAY is set, else "xcb" when DISPLAY is set, else
// "offscreen".
std::string chooseWindowSystem();

// Where Qt looks for its platform plugins, in its order.
std::vector<std::string> platformPluginDirectories();

// The first of the platforms that can start, as far as can be told before Qt
// tries; when none can, why the first cannot: one line that names the
// platform and what to install or start.
struct WindowSystemCheck {
  std::string platform;  // for QT_QPA_PLATFORM, so that Qt tries no other
  std::string problem;   // empty when `platform` is set
};
WindowSystemCheck checkWindowSystem(const std::string& platforms, const std::vector<std::string>& pluginDirectories);

// From now until windowSystemStarted(), a fatal failure of Qt's start ends
// the program with "halmoret-host: cannot start Qt's platform ..." on one
// line and exit status 1, not an abort; Qt's other messages meanwhile are
// held back, and passed on once the window system has started.
void guardWindowSystemStart(const std::string& platform);
void windowSystemStarted();

}  // namespace halmoret::refhost
