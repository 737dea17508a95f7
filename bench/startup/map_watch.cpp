// halmoret-map-watch TITLE PROGRAM [ARGS...]
// Starts PROGRAM and prints, on one line, the milliseconds from its exec to
// the moment a top-level window titled TITLE is mapped (the X server's
// MapNotify, watched on the root window, no polling), the milliseconds to
// its first frame painted (the first damage to the window's contents after
// the map, from the DAMAGE extension), and the program's resident memory in
// KiB one second later, once it is up. Then ends it.
// The program's own output goes to /dev/null.
// Without a window manager every top-level window is a child of the root.

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

int fail(const std::string& message) {
  std::fprintf(stderr, "halmoret-map-watch: %s\n", message.c_str());
  return 1;
}

xcb_atom_t atom(xcb_connection_t* x, const char* name) {
  std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
      xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr),
      &std::free);
  return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

std::string property(xcb_connection_t* x, xcb_window_t window, xcb_atom_t name) {
  std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
      xcb_get_property_reply(x, xcb_get_property(x, 0, window, name, XCB_GET_PROPERTY_TYPE_ANY, 0, 256), nullptr),
      &std::free);
  if (!reply) return {};
  return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                     static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

long residentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return fail("usage: halmoret-map-watch TITLE PROGRAM [ARGS...]");
  const std::string title = argv[1];
  xcb_connection_t* x = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(x)) return fail("cannot connect to the X server (DISPLAY)");
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &mask);
  const xcb_atom_t netWmName = atom(x, "_NET_WM_NAME");
  const xcb_query_extension_reply_t* damage = xcb_get_extension_data(x, &xcb_damage_id);
  if (!damage || !damage->present) return fail("the X server has no DAMAGE extension");
  std::free(xcb_damage_query_version_reply(x, xcb_damage_query_version(x, 1, 1), nullptr));
  xcb_flush(x);

  const Clock::time_point start = Clock::now();
  const pid_t child = fork();
  if (child < 0) return fail("cannot fork");
  if (child == 0) {
    if (const int null = open("/dev/null", O_WRONLY); null >= 0) dup2(null, STDOUT_FILENO);
    execvp(argv[2], argv + 2);
    std::perror("halmoret-map-watch: exec");
    _exit(127);
  }

  const Clock::time_point deadline = start + std::chrono::seconds(30);
  const auto since = [&] { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); };
  double mappedMs = -1;
  double paintedMs = -1;
  xcb_window_t mappedWindow = XCB_WINDOW_NONE;
  while (paintedMs < 0) {
    xcb_generic_event_t* event = xcb_poll_for_event(x);
    if (!event) {
      if (xcb_connection_has_error(x) || Clock::now() > deadline) break;
      if (waitpid(child, nullptr, WNOHANG) == child) return fail(std::string(argv[2]) + " ended before its window");
      pollfd fd{xcb_get_file_descriptor(x), POLLIN, 0};
      poll(&fd, 1, 100);
      continue;
    }
    const std::uint8_t type = event->response_type & 0x7F;
    if (type == XCB_CREATE_NOTIFY) {
      // Watched from its creation, so that no paint can come before the watch.
      const auto* created = reinterpret_cast<const xcb_create_notify_event_t*>(event);
      xcb_damage_create(x, xcb_generate_id(x), created->window, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
      xcb_flush(x);
    } else if (type == XCB_MAP_NOTIFY && mappedMs < 0) {
      const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
      const double at = since();
      if (property(x, map->window, netWmName) == title || property(x, map->window, XCB_ATOM_WM_NAME) == title) {
        mappedMs = at;
        mappedWindow = map->window;
      }
    } else if (type == damage->first_event + XCB_DAMAGE_NOTIFY && mappedMs >= 0) {
      const auto* damaged = reinterpret_cast<const xcb_damage_notify_event_t*>(event);
      if (damaged->drawable == mappedWindow) paintedMs = since();
    }
    std::free(event);
  }
  if (paintedMs < 0) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    return fail("no window titled \"" + title + "\" was " + (mappedMs < 0 ? "mapped" : "painted") +
                " within 30 seconds");
  }

  std::this_thread::sleep_for(std::chrono::seconds(1));
  const long rss = residentKiB(child);
  kill(child, SIGTERM);
  waitpid(child, nullptr, 0);
  xcb_disconnect(x);
  std::printf("%.2f %.2f %ld\n", mappedMs, paintedMs, rss);
  return 0;
}
