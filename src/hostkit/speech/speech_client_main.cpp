// halmoret-speech-client: the host kit's one connection to the desktop's
// speech service, in a process of its own, so that a service that hangs,
// floods its client or answers garbage (which makes libspeechd exit) costs
// the host nothing but this process.
//
// Usage: halmoret-speech-client LANGUAGE
// Standard input, one request a line: "S text" a sentence (the service's
// MESSAGE priority: queued, never dropped), "C text" a cue (TEXT priority:
// the next cue or any sentence replaces it). Standard output: "ready" once
// connected, then "ok" for each request the service took; "unavailable
// REASON" or "failed REASON", and the process ends.
#include <libspeechd.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Enough for libspeechd and its replies; a service that floods the
// connection makes allocations fail here, and this process end.
constexpr rlim_t HeapLimit = 64u << 20;

int say(FILE* out, const char* word, const char* reason, int status) {
  std::fprintf(out, *reason ? "%s %s\n" : "%s%s\n", word, reason);
  std::fflush(out);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return say(stdout, "unavailable", "usage: halmoret-speech-client LANGUAGE", 2);
  std::signal(SIGPIPE, SIG_IGN);  // a closed connection is an error to report, not a signal
#if !defined(__SANITIZE_ADDRESS__)  // whose allocator maps far more than this at once
  const rlimit heap{HeapLimit, HeapLimit};
  setrlimit(RLIMIT_DATA, &heap);
#endif

  char* error = nullptr;
  // No autospawn: where no service runs, the host speaks by other means.
  SPDConnection* connection =
      spd_open2("halmoret", "speech", nullptr, SPD_MODE_SINGLE, nullptr, /*autospawn=*/0, &error);
  if (!connection) return say(stdout, "unavailable", error ? error : "cannot connect", 3);
  if (spd_set_language(connection, argv[1]) != 0) return say(stdout, "failed", "the service refused the language", 4);
  say(stdout, "ready", "", 0);

  char* line = nullptr;
  size_t capacity = 0;
  ssize_t length;
  while ((length = getline(&line, &capacity, stdin)) > 0) {
    if (line[length - 1] == '\n') line[--length] = '\0';
    if (length < 2 || (line[0] != 'S' && line[0] != 'C') || line[1] != ' ') return say(stdout, "failed", "bad request", 5);
    if (spd_say(connection, line[0] == 'S' ? SPD_MESSAGE : SPD_TEXT, line + 2) < 0)
      return say(stdout, "failed", "the service did not take the text", 6);
    say(stdout, "ok", "", 0);
  }
  std::free(line);
  spd_close(connection);
  return 0;
}
