// The speaker's C face: settings copied from the caller's structure, as far
// as its size says, and the report handed to the C callback.
#include <halmoret/hostkit/speaker_c.h>

#include <cstddef>

#include "automation/halmoret_c_p.h"
#include <halmoret/automation/error.h>
#include <halmoret/hostkit/speaker.h>
#include "hostkit/size_first_p.h"

// The handle C callers hold. It contains the Speaker itself, so deleting the handle also ends the
// voice.
struct halmoret_speaker {
  halmoret::hostkit::Speaker speaker;
};

namespace halmoret::hostkit {

namespace {

using automation::c::requireArgument;

// The structure as this library knows it, every member in order; its
// first version is the whole.
const SizedLayout settingsLayout{
    "settings->size",
    "halmoret_speech_settings",
    {HALMORET_SIZED_MEMBER(halmoret_speech_settings, size), HALMORET_SIZED_MEMBER(halmoret_speech_settings, language),
     HALMORET_SIZED_MEMBER(halmoret_speech_settings, cue_voice),
     HALMORET_SIZED_MEMBER(halmoret_speech_settings, cue_rate),
     HALMORET_SIZED_MEMBER(halmoret_speech_settings, cue_volume),
     HALMORET_SIZED_MEMBER(halmoret_speech_settings, per_sentence_ms),
     HALMORET_SIZED_MEMBER(halmoret_speech_settings, service_answer_ms),
     HALMORET_SIZED_MEMBER(halmoret_speech_settings, queued),
     HALMORET_SIZED_MEMBER(halmoret_speech_settings, use_service)},
    sizeof(halmoret_speech_settings),
    sizeof(halmoret_speech_settings)};

// Stops the build when use_service is no longer the last member or padding follows it, as sizeof
// would then count bytes that settingsLayout does not list.
static_assert(offsetof(halmoret_speech_settings, use_service) + sizeof(std::int32_t) ==
                  sizeof(halmoret_speech_settings),
              "a member added to halmoret_speech_settings is listed in settingsLayout");

// With smallest and whole both sizeof, the one size that passes is the full structure, which is
// why fromC() can read every member directly.
void requireSize(const halmoret_speech_settings& settings, const char* function) {
  requireWholeMembers(settingsLayout, settings.size, function);
}

// Both pointers go through requireArgument before a std::string is built from them, which is
// undefined for null. The strings are copies, so the caller's need not outlive the open.
SpeechSettings fromC(const halmoret_speech_settings& c) {
  requireArgument(c.language, "halmoret_speaker_open", "settings->language");
  requireArgument(c.cue_voice, "halmoret_speaker_open", "settings->cue_voice");
  // A queued of 0 or less becomes 0, which Speaker's check() refuses; a plain cast would turn -1
  // into a huge limit that passes.
  return {.language = c.language,
          .cueVoice = c.cue_voice,
          .cueRate = c.cue_rate,
          .cueVolume = c.cue_volume,
          .perSentence = std::chrono::milliseconds(c.per_sentence_ms),
          .serviceAnswer = std::chrono::milliseconds(c.service_answer_ms),
          .queued = c.queued > 0 ? static_cast<std::size_t>(c.queued) : 0,
          .useService = c.use_service != 0};
}

}  // namespace

}  // namespace halmoret::hostkit

using namespace halmoret;

// The caller sets settings->size before this call. It is checked before the write, so a refused
// structure is left as it was.
extern "C" int32_t halmoret_speech_settings_default(halmoret_speech_settings* settings) {
  return automation::c::run([&] {
    automation::c::requireArgument(settings, "halmoret_speech_settings_default", "settings");
    hostkit::requireSize(*settings, "halmoret_speech_settings_default");
    // Static because the caller receives language and cue_voice as pointers into these strings; a
    // local would leave them dangling on return. The caller must not free them.
    static const hostkit::SpeechSettings d;
    const std::uint32_t size = settings->size;
    hostkit::writeUpTo(settings, size, halmoret_speech_settings{.size = size,
                 .language = d.language.c_str(),
                 .cue_voice = d.cueVoice.c_str(),
                 .cue_rate = d.cueRate,
                 .cue_volume = d.cueVolume,
                 .per_sentence_ms = d.perSentence.count(),
                 .service_answer_ms = d.serviceAnswer.count(),
                 .queued = static_cast<int32_t>(d.queued),
                 .use_service = d.useService ? 1 : 0});
  });
}

// The caller owns the handle and ends it with halmoret_speaker_close. Until then report and
// context must stay usable, because problems are also reported later, from the event loop.
extern "C" int32_t halmoret_speaker_open(const halmoret_speech_settings* settings, halmoret_speech_report report,
                                        void* context, halmoret_speaker** speaker) {
  // Cleared ahead of the checks, so that the handle is null after a failed open.
  if (speaker) *speaker = nullptr;
  return automation::c::run([&] {
    automation::c::requireArgument(settings, "halmoret_speaker_open", "settings");
    automation::c::requireArgument(speaker, "halmoret_speaker_open", "speaker");
    hostkit::requireSize(*settings, "halmoret_speaker_open");
    hostkit::Speaker::Reporter reporter;
    // The text is lent for the length of the callback, so a callback that keeps it must copy it.
    // Without a report a lambda that does nothing stands in, because Speaker calls its reporter
    // untested and an empty std::function throws.
    if (report) reporter = [report, context](const std::string& problem) { report(context, problem.c_str()); };
    else reporter = [](const std::string&) {};
    *speaker = new halmoret_speaker{hostkit::Speaker(std::move(reporter), hostkit::fromC(*settings))};
  });
}

// Null does nothing. Ending the voice kills a running child and can block for up to 1000 ms.
extern "C" void halmoret_speaker_close(halmoret_speaker* speaker) {
  if (speaker && automation::c::mayProceed()) delete speaker;
}

// Raises no error for a sentence that is dropped because no voice is left or the queue is full; a
// full queue is reported once per speaker.
extern "C" int32_t halmoret_speaker_speak(halmoret_speaker* speaker, const char* sentence) {
  return automation::c::run([&] {
    automation::c::requireArgument(speaker, "halmoret_speaker_speak", "speaker");
    automation::c::requireArgument(sentence, "halmoret_speaker_speak", "sentence");
    speaker->speaker.speak(sentence);
  });
}

// A cue goes ahead of waiting sentences and replaces a cue still waiting, but does not interrupt
// the utterance under way.
extern "C" int32_t halmoret_speaker_cue(halmoret_speaker* speaker, const char* text) {
  return automation::c::run([&] {
    automation::c::requireArgument(speaker, "halmoret_speaker_cue", "speaker");
    automation::c::requireArgument(text, "halmoret_speaker_cue", "text");
    speaker->speaker.cue(text);
  });
}

// The answer can change between calls: Connecting becomes Service or Espeak, Service can fall to
// Espeak, and Espeak to None, which is final.
extern "C" int32_t halmoret_speaker_output(const halmoret_speaker* speaker, int32_t* output) {
  return automation::c::run([&] {
    automation::c::requireArgument(speaker, "halmoret_speaker_output", "speaker");
    automation::c::requireArgument(output, "halmoret_speaker_output", "output");
    *output = static_cast<int32_t>(speaker->speaker.output());
  });
}
