// Choosing and checking the window system before Qt starts, against plugin
// directories of the test's making and Wayland sockets that do or do not
// answer.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <string>
#include <vector>

#include "refhost/window_system.h"

namespace halmoret::refhost {
namespace {

using ::testing::HasSubstr;

// A temporary directory standing for XDG_RUNTIME_DIR, with a compositor's
// socket that listens ("listening") and a name with none behind it.
class WindowSystemTest : public ::testing::Test {
 protected:
  // Runs anew for each test, so each one gets its own socket and directory. The checks are EXPECT
  // because gtest's ASSERT macros return from the function, which a constructor does not allow.
  WindowSystemTest() {
    const std::string path = runtime.path().toStdString() + "/listening";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The address is zeroed and one byte is held back, so the path stays terminated. A path too
    // long for sun_path would be cut short, and the socket bound under another name.
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // Nothing ever accepts: the kernel completes a client's connect from the backlog, which is all
    // the answer this compositor gives.
    EXPECT_EQ(::listen(listener, 1), 0);
    // Set for every test, which also undoes the unsetenv one of them leaves behind in the process.
    setenv("XDG_RUNTIME_DIR", runtime.path().toUtf8().constData(), 1);
  }
  // The body runs before the members are destroyed, so the socket is closed before its directory
  // is removed.
  ~WindowSystemTest() override { ::close(listener); }

  QTemporaryDir runtime;
  // Empty unless a test writes into it, so a search here finds no platform plugin.
  QTemporaryDir noPlugins;
  int listener = -1;
};

struct Row {
  const char* name;
  const char* platforms;
  // A socket name relative to the runtime directory: "listening" is bound there, "silent" is not.
  const char* waylandDisplay;
  bool realPlugins;
  const char* chosen;   // "" when none can start
  const char* problem;  // part of the one line, when none can start
};

// In FirstThatCanStart, for example, the Wayland plugin is there but nothing listens at "silent",
// so the choice falls to xcb, the next in the list.
const Row kRows[] = {
    {"WaylandWithoutItsPlugin", "wayland", "listening", false, "", "install the Debian package qt6-wayland"},
    {"X11WithoutItsPlugin", "xcb", "", false, "", "X11 (Qt platform \"xcb\"): Qt's platform plugin is not installed; install the Debian package libqt6gui6"},
    {"UnknownPlatform", "nosuch", "", true, "", "Qt platform \"nosuch\": Qt has no platform of this name (installed: "},
    {"NoCompositor", "wayland", "silent", true, "", "Wayland (Qt platform \"wayland\"): no Wayland compositor answers at "},
    {"Compositor", "wayland", "listening", true, "wayland", ""},
    {"X11CheckedByQtItself", "xcb", "", true, "xcb", ""},
    {"FirstThatCanStart", "wayland;xcb", "silent", true, "xcb", ""},
    {"OptionsKept", "xcb:nomitshm", "", true, "xcb:nomitshm", ""},
    {"NoneOfTheList", "wayland;nosuch", "silent", true, "", "no Wayland compositor answers"},
};

class Check : public WindowSystemTest, public ::testing::WithParamInterface<Row> {};

TEST_P(Check, ChoosesTheFirstPlatformThatCanStartOrSaysWhyNone) {
  const Row& row = GetParam();
  setenv("WAYLAND_DISPLAY", row.waylandDisplay, 1);
  const std::vector<std::string> dirs =
      row.realPlugins ? platformPluginDirectories() : std::vector<std::string>{noPlugins.path().toStdString()};
  const WindowSystemCheck check = checkWindowSystem(row.platforms, dirs);
  EXPECT_EQ(check.platform, row.chosen);
  // An expected "" needs its own branch, since HasSubstr("") matches any text and would let an
  // unexpected problem through.
  if (*row.problem)
    EXPECT_THAT(check.problem, HasSubstr(row.problem));
  else
    EXPECT_EQ(check.problem, "");
  EXPECT_EQ(check.problem.find('\n'), std::string::npos);
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(WindowSystem, Check, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowSystemTest, AFileNamedLikeAPlatformsPluginIsNotTakenForIt) {
  QFile notAPlugin(noPlugins.path() + "/libqxcb.so");
  ASSERT_TRUE(notAPlugin.open(QIODevice::WriteOnly));
  notAPlugin.write("not a plugin");
  // Closing flushes the text, so the check meets a file with contents, not an empty one.
  notAPlugin.close();
  const WindowSystemCheck check = checkWindowSystem("xcb", {noPlugins.path().toStdString()});
  EXPECT_EQ(check.platform, "");
  EXPECT_THAT(check.problem, HasSubstr("Qt's platform plugin is not installed"));
}

TEST_F(WindowSystemTest, WaylandNeedsTheRuntimeDirectoryForARelativeSocketName) {
  unsetenv("XDG_RUNTIME_DIR");
  setenv("WAYLAND_DISPLAY", "listening", 1);
  EXPECT_THAT(checkWindowSystem("wayland", platformPluginDirectories()).problem,
              HasSubstr("XDG_RUNTIME_DIR is not set"));
  // An absolute socket path needs none.
  setenv("WAYLAND_DISPLAY", (runtime.path() + "/listening").toUtf8().constData(), 1);
  // XDG_RUNTIME_DIR is still unset here, so only the absolute path can lead to the socket.
  EXPECT_EQ(checkWindowSystem("wayland", platformPluginDirectories()).platform, "wayland");
}

struct Choice {
  const char* qpa;
  const char* wayland;
  const char* display;
  const char* chosen;
};

TEST(ChooseWindowSystem, QtsVariableFirstThenWaylandThenX11ThenOffscreen) {
  // Each row empties one more variable, so the next in rank decides; a variable set to "" counts
  // as not set.
  const Choice rows[] = {
      {"minimal", "wayland-1", ":1", "minimal"},
      {"", "wayland-1", ":1", "wayland"},
      {"", "", ":1", "xcb"},
      {"", "", "", "offscreen"},
  };
  for (const Choice& c : rows) {
    setenv("QT_QPA_PLATFORM", c.qpa, 1);
    setenv("WAYLAND_DISPLAY", c.wayland, 1);
    setenv("DISPLAY", c.display, 1);
    EXPECT_EQ(chooseWindowSystem(), c.chosen) << c.qpa << " | " << c.wayland << " | " << c.display;
  }
}

}  // namespace
}  // namespace halmoret::refhost
