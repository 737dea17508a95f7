/*
 * Picks a Qt platform from the environment, tests whether it can start, and turns a failed start
 * into one line on standard error. The choice is a list of names; the check walks it in order,
 * looks for each plugin by its metadata and, for Wayland, tries the compositor's socket, then
 * gives back the first entry that passes or the first entry's problem. For the start itself a
 * message handler takes over Qt's log and works in two phases, holding messages until the start is
 * declared done and forwarding them afterwards. The handler and the two functions around the start
 * share one StartGuard.
 */
#include "refhost/window_system.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QtGlobal>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>

namespace halmoret::refhost {

namespace {

// An unset variable and an empty one both give "", so the callers treat them alike.
std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Empty parts are dropped: "a;;b" gives "a" and "b", and ";" gives nothing. Without a further
// separator `end` is the list's size, so `start` moves one past it and the loop ends.
std::vector<std::string> split(const std::string& list, char separator) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  while (start <= list.size()) {
    const auto end = std::min(list.find(separator, start), list.size());
    if (end > start) parts.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Why a platform has no plugin, and what to install.
std::string missingPlugin(const std::string& platform, const std::vector<std::string>& installed) {
  if (platform.starts_with("wayland"))
    return "Qt's Wayland platform plugin is not installed; install the Debian package qt6-wayland";
  // Compared exactly and in lower case, as checkWindowSystem() lowers the name before it asks.
  for (const char* base : {"xcb", "offscreen", "minimal", "minimalegl", "eglfs", "linuxfb", "vnc", "vkkhrdisplay"})
    if (platform == base) return "Qt's platform plugin is not installed; install the Debian package libqt6gui6";
  std::string names;
  for (const std::string& name : installed) names += (names.empty() ? "" : ", ") + name;
  return "Qt has no platform of this name (installed: " + (names.empty() ? std::string("none") : names) + ")";
}

std::string describe(const std::string& platform) {
  if (platform.starts_with("wayland")) return "Wayland (Qt platform \"" + platform + "\")";
  if (platform == "xcb") return "X11 (Qt platform \"xcb\")";
  return "Qt platform \"" + platform + "\"";
}

// The names the plugin `file` answers to, read from its metadata without
// loading it.
void addPlatformKeys(const QString& file, std::vector<std::string>& keys) {
  // A file that is no Qt plugin has no such metadata, so it adds no keys. Keys are lowered to
  // match the lowered names they are compared with.
  const QJsonObject meta = QPluginLoader(file).metaData().value("MetaData").toObject();
  for (const auto key : meta.value("Keys").toArray()) keys.push_back(key.toString().toLower().toStdString());
}

// The names the platform plugins in `directories` answer to.
std::vector<std::string> installedPlatforms(const std::vector<std::string>& directories) {
  std::vector<std::string> keys;
  for (const std::string& directory : directories) {
    const QDir dir(QString::fromStdString(directory));
    for (const QString& file : dir.entryList(QDir::Files)) addPlatformKeys(dir.filePath(file), keys);
  }
  return keys;
}

// Whether the plugin named after `platform` (libqxcb.so for "xcb") answers
// to it: most platforms' plugins are, so a start usually reads one plugin's
// metadata instead of every plugin's.
bool namesakeOffers(const std::vector<std::string>& directories, const std::string& platform) {
  for (const std::string& directory : directories) {
    const QString file =
        QDir(QString::fromStdString(directory)).filePath(QString::fromStdString("libq" + platform + ".so"));
    if (!QFileInfo::exists(file)) continue;
    std::vector<std::string> keys;
    addPlatformKeys(file, keys);
    // The file name alone is not enough: the plugin must also list the platform among its keys.
    if (std::find(keys.begin(), keys.end(), platform) != keys.end()) return true;
  }
  return false;
}

// A Wayland compositor listens on WAYLAND_DISPLAY, a path or a name in
// XDG_RUNTIME_DIR ("wayland-0" when unset).
std::string waylandProblem(const std::string& platform) {
  std::string socketPath = env("WAYLAND_DISPLAY");
  if (socketPath.empty()) socketPath = "wayland-0";
  if (!socketPath.starts_with("/")) {
    const std::string runtime = env("XDG_RUNTIME_DIR");
    if (runtime.empty())
      return describe(platform) + ": XDG_RUNTIME_DIR is not set, so the compositor's socket " + socketPath +
             " cannot be found";
    socketPath = runtime + "/" + socketPath;
  }
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The `>=` keeps a byte for the terminating zero, which the copy below includes: with Linux's
  // 108-byte sun_path the longest path is 107 characters.
  if (socketPath.size() >= sizeof(address.sun_path))
    return describe(platform) + ": the socket path " + socketPath + " is too long";
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return describe(platform) + ": cannot make a socket: " + std::strerror(errno);
  // Only a probe: the connection is closed at once, and Qt makes its own later.
  const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  // Saved before close(), which may overwrite errno.
  const int error = errno;
  ::close(fd);
  if (!connected)
    return describe(platform) + ": no Wayland compositor answers at " + socketPath + " (" + std::strerror(error) +
           "); start one, or unset WAYLAND_DISPLAY to use X11";
  return "";
}

// The state of one guarded start. The mutex covers `started` and `held`, since Qt may log from
// several threads; `started` goes from false to true and never back.
struct StartGuard {
  std::mutex mutex;
  std::string platform;
  bool started = false;
  QtMessageHandler previous = nullptr;
  // A copy of one message, because the context's pointers need not outlive the handler's call. Its
  // source file, line and function are not kept.
  struct Held {
    QtMsgType type;
    std::string category;
    QString message;
  };
  std::vector<Held> held;
};

StartGuard& guard() {
  static StartGuard g;
  return g;
}

void guardedHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  StartGuard& g = guard();
  std::unique_lock lock(g.mutex);
  if (g.started) {
    // Released before forwarding, so a handler that logs something itself does not lock the same
    // mutex twice.
    lock.unlock();
    g.previous(type, context, message);
    return;
  }
  if (type != QtFatalMsg) {
    g.held.push_back({type, context.category ? context.category : "", message});
    return;
  }
  // Qt's own reason is the last thing its platform loading said, e.g. that
  // it could not connect to the display.
  std::string reason;
  // Newest first, passing over Qt's summary that the plugin could not be loaded, which would hide
  // the actual cause logged before it.
  for (auto it = g.held.rbegin(); it != g.held.rend() && reason.empty(); ++it)
    if (it->category.starts_with("qt.qpa") && !it->message.startsWith("Could not load the Qt platform plugin"))
      reason = it->message.toStdString();
  if (reason.empty()) reason = "no platform plugin could be initialised";
  std::fprintf(stderr, "halmoret-host: cannot start Qt's platform \"%s\": %s\n", g.platform.c_str(), reason.c_str());
  std::fflush(stderr);
  // Ends the process inside the handler, before Qt can abort after a fatal message. No destructors
  // or atexit functions run, so a half-started Qt is not torn down.
  std::_Exit(1);
}

}  // namespace

std::string chooseWindowSystem() {
  if (std::string platform = env("QT_QPA_PLATFORM"); !platform.empty()) return platform;
  if (!env("WAYLAND_DISPLAY").empty()) return "wayland";
  if (!env("DISPLAY").empty()) return "xcb";
  return "offscreen";
}

std::vector<std::string> platformPluginDirectories() {
  std::vector<std::string> dirs;
  // Taken as it is, since the variable names the plugin directory itself, while library paths need
  // "/platforms" added.
  if (const std::string own = env("QT_QPA_PLATFORM_PLUGIN_PATH"); !own.empty()) dirs.push_back(own);
  for (const QString& path : QCoreApplication::libraryPaths()) dirs.push_back((path + "/platforms").toStdString());
  return dirs;
}

WindowSystemCheck checkWindowSystem(const std::string& platforms, const std::vector<std::string>& pluginDirectories) {
  std::optional<std::vector<std::string>> installed;  // every plugin's names, read only when needed
  const auto isInstalled = [&](const std::string& name) {
    // The cheap test goes first; the full listing is made on the first miss and reused for the
    // remaining entries.
    if (namesakeOffers(pluginDirectories, name)) return true;
    if (!installed) installed = installedPlatforms(pluginDirectories);
    return std::find(installed->begin(), installed->end(), name) != installed->end();
  };
  std::string firstProblem;
  for (const std::string& entry : split(platforms, ';')) {
    const std::string name = QString::fromStdString(entry.substr(0, entry.find(':'))).toLower().toStdString();  // "xcb:option=value"
    std::string problem;
    // A false answer means the full listing has been made, so `*installed` holds a value here.
    if (!isInstalled(name))
      problem = describe(name) + ": " + missingPlugin(name, *installed);
    else if (name.starts_with("wayland"))
      problem = waylandProblem(name);
    // The whole entry is returned, options included: for "wayland;xcb:option=value" without a
    // compositor that is "xcb:option=value", though "xcb" was the name checked.
    if (problem.empty()) return {entry, ""};
    if (firstProblem.empty()) firstProblem = problem;
  }
  // Reached without a problem only when the list held no names, as with ";".
  if (firstProblem.empty()) firstProblem = "QT_QPA_PLATFORM names no platform";
  return {"", firstProblem};
}

void guardWindowSystemStart(const std::string& platform) {
  StartGuard& g = guard();
  // Set before the handler is installed, as a fatal message may need the name at once.
  g.platform = platform;
  g.previous = qInstallMessageHandler(guardedHandler);
}

void windowSystemStarted() {
  StartGuard& g = guard();
  std::vector<StartGuard::Held> held;
  {
    // The messages are moved out under the lock and replayed after it is released:
    // guardedHandler() takes the same mutex and would otherwise deadlock. With `started` set, it
    // forwards them instead of holding them again.
    std::lock_guard lock(g.mutex);
    g.started = true;
    held.swap(g.held);
  }
  for (const StartGuard::Held& m : held) {
    // An empty category becomes null again, undoing the conversion made when the message was held.
    // The pointer stays good because `held` outlives the call.
    const QMessageLogContext context(nullptr, 0, nullptr, m.category.empty() ? nullptr : m.category.c_str());
    guardedHandler(m.type, context, m.message);
  }
}

}  // namespace halmoret::refhost
