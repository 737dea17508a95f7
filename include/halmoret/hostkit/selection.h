#pragma once
/// @file
/// The scanner's selection delivered to a keyboard: the user's press of the
/// key the last scan step highlighted, with that key's own effects (a
/// `Scannable`'s `VKPressed`, key One's sentence, the Next key's
/// `VKGoNext`), whether or not the keyboard's window has the window
/// system's focus.
///
///   if (output.select) hostkit::pressHighlightedKey(*keyboard);
///
/// Call on the application's thread; the calls may re-enter the host
/// (its hub runs inside them).

#include <string>

#include <halmoret/automation/object.h>
#include <halmoret/hostkit/hostkit_export.h>

namespace halmoret::hostkit {

/// Presses and releases Space on the key `keyboard` highlights: the one the
/// last item step (`clsLindquay.Timer`) gave the focus inside its window.
/// Throws automation::Error 91 when its window is closed, 5 when the window
/// is hidden or no key of it has the focus.
HALMORET_HOSTKIT_EXPORT void pressHighlightedKey(automation::Object& keyboard);

/// The caption of the key `keyboard` highlights, for a host that speaks
/// each one (auditory scanning). Errors as pressHighlightedKey's.
HALMORET_HOSTKIT_EXPORT std::string highlightedKeyCaption(automation::Object& keyboard);

}  // namespace halmoret::hostkit
