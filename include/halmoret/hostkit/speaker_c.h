#ifndef HALMORET_HOSTKIT_SPEAKER_C_H
#define HALMORET_HOSTKIT_SPEAKER_C_H
/**
 * @file
 * Speech for hosts written in C (hostkit/speaker.h says what it does):
 * sentences and auditory-scanning cues through the desktop's speech
 * service, or espeak-ng where none runs. Errors are reported as in
 * automation/halmoret_c.h.
 *
 * \code
 *   halmoret_speech_settings settings = {.size = sizeof settings};
 *   halmoret_speech_settings_default(&settings);
 *   halmoret_speaker* speaker;
 *   halmoret_speaker_open(&settings, report, NULL, &speaker);  // after halmoret_application_open
 *   halmoret_speaker_speak(speaker, sentence);
 *   ...
 *   halmoret_speaker_close(speaker);
 * \endcode
 *
 * One thread: every function is called on the application's thread and
 * fails with 1000 (HALMORET_E_WRONG_THREAD) on any other; the report
 * callback runs on it, from the event loop or inside these calls.
 */

#include <stdint.h>

#include <halmoret/hostkit/hostkit_export.h>

#ifdef __cplusplus
extern "C" {
#endif

/** halmoret_speaker_output's answer, as hostkit::SpeechOutput. */
enum {
  HALMORET_SPEECH_CONNECTING = 0, /**< the speech service is being asked */
  HALMORET_SPEECH_SERVICE = 1,    /**< the desktop's speech service speaks */
  HALMORET_SPEECH_ESPEAK = 2,     /**< espeak-ng speaks */
  HALMORET_SPEECH_NONE = 3        /**< nothing can speak here (the reason was reported) */
};

/** The settings; strings are copied by halmoret_speaker_open. */
typedef struct halmoret_speech_settings {
  uint32_t size;              /**< set by the caller to sizeof(halmoret_speech_settings) of its header */
  const char* language;       /**< the text's language, "el" by default */
  const char* cue_voice;      /**< espeak-ng's voice for cues, "el" by default */
  int32_t cue_rate;           /**< espeak-ng's words a minute for cues: 80 to 450, default 220 */
  int32_t cue_volume;         /**< espeak-ng's volume for cues: 0 to 200, default 60 */
  int64_t per_sentence_ms;    /**< then espeak-ng is stopped: above 0, default 20000 */
  int64_t service_answer_ms;  /**< then espeak-ng speaks instead of the service: above 0, default 2000 */
  int32_t queued;             /**< sentences waiting at most: 1 or more, default 16 */
  int32_t use_service;        /**< 0: espeak-ng only; default 1 */
} halmoret_speech_settings;

/** Told once per kind of trouble, `problem` a UTF-8 sentence for the user. */
typedef void (*halmoret_speech_report)(void* context, const char* problem);

/** A speaker, opened by halmoret_speaker_open and owned by the caller until
 * halmoret_speaker_close. */
typedef struct halmoret_speaker halmoret_speaker;

/** Fills *settings with the defaults, its `size` kept. Returns 0, or 5 for a
 * NULL or a size other than this version's (smaller, or a newer header's). */
HALMORET_HOSTKIT_EXPORT int32_t halmoret_speech_settings_default(halmoret_speech_settings* settings);
/** Returns 0 with *speaker set to a new speaker, closed with
 * halmoret_speaker_close; 5 for a NULL (report may be NULL), a bad size, a
 * setting out of range or no application; *speaker is NULL on failure. */
HALMORET_HOSTKIT_EXPORT int32_t halmoret_speaker_open(const halmoret_speech_settings* settings,
                                                      halmoret_speech_report report, void* context,
                                                      halmoret_speaker** speaker);
/** Ends the speaker and what it started; NULL is ignored. */
HALMORET_HOSTKIT_EXPORT void halmoret_speaker_close(halmoret_speaker* speaker);
/** Queues a sentence and returns at once. 0, or 5 for a NULL. */
HALMORET_HOSTKIT_EXPORT int32_t halmoret_speaker_speak(halmoret_speaker* speaker, const char* sentence);
/** Says `text` as a cue, replacing one not yet begun. 0, or 5 for a NULL. */
HALMORET_HOSTKIT_EXPORT int32_t halmoret_speaker_cue(halmoret_speaker* speaker, const char* text);
/** Sets *output to a HALMORET_SPEECH_ value. 0, or 5 for a NULL. */
HALMORET_HOSTKIT_EXPORT int32_t halmoret_speaker_output(const halmoret_speaker* speaker, int32_t* output);

#ifdef __cplusplus
}
#endif

#endif
