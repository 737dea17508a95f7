// Showing the Next key and sizing the window to the keys shown.

#include <cstdint>
#include <limits>
#include <string>

#include <halmoret/automation/error.h>
#include "core/keyboard.h"

namespace halmoret::core {

namespace {

namespace border = automation::border;

// The keyboard's own room for border, caption and margin around the frames:
// these numbers are part of how the keyboard sizes its window, whatever the
// window kit draws. They are not the kit's non-client metrics (90 by 330
// twips); what is left over is the margin right of and below the frames, and
// it stays the same if the kit's metrics change.
inline constexpr std::int32_t BorderWidth = 200;
inline constexpr std::int32_t BorderHeight = 420;

std::int32_t add(std::int32_t a, std::int32_t b) {
  const std::int64_t sum = std::int64_t{a} + b;
  if (sum > std::numeric_limits<std::int32_t>::max() || sum < std::numeric_limits<std::int32_t>::min()) {
    throw automation::Error(automation::errc::Overflow,
                            "Overflow: " + std::to_string(sum) + " twips does not fit a 32-bit integer");
  }
  return static_cast<std::int32_t>(sum);
}

bool measured(const Frame& frame, const KeyTable& keys, bool allFrames) {
  if (allFrames) return true;
  for (const KeyInfo& key : keys) {
    if (!key.DirectedOnly && key.FrameName == frame.name()) return true;
  }
  return false;
}

}  // namespace

void Keyboard::SetColor(Window& window, Colour BgColor, Colour FgColor,
                        std::int16_t DirectedScanning) {
  BgColor_ = BgColor;
  FgColor_ = FgColor;
  window.setHighlightColour(FgColor);
  window.setDirectedScanning(DirectedScanning);
  const automation::Bool16 directed = automation::toBool16(window.DirectedScanning() != 0);
  ShowNextKey(window, directed);
  FitForm(window, directed);
  PaintAllFrames(window, automation::False);
}

void Keyboard::ShowNextKey(Window& window, automation::Bool16 flag) const {
  for (const KeyInfo& key : Keys_) {
    if (!key.DirectedOnly) continue;
    for (Control* control : window.controls()) {
      const bool named = (control->asFrame() && control->name() == key.FrameName) ||
                         (control->asButton() && control->name() == key.ButtonName);
      if (named) control->setVisible(static_cast<bool>(flag));
    }
  }
}

void Keyboard::FitForm(Window& window, automation::Bool16 flag) const {
  std::int32_t maxRight = 0;
  std::int32_t maxBottom = 0;
  for (Control* control : window.controls()) {
    Frame* frame = control->asFrame();
    if (!frame || !measured(*frame, Keys_, static_cast<bool>(flag))) continue;
    const std::int32_t right = add(frame->left(), frame->width());
    const std::int32_t bottom = add(frame->top(), frame->height());
    if (right > maxRight) maxRight = right;
    if (bottom > maxBottom) maxBottom = bottom;
  }
  window.setBorderStyle(border::Sizable);
  window.setWidth(add(maxRight, BorderWidth));
  window.setHeight(add(maxBottom, BorderHeight));
  window.setBorderStyle(border::FixedDialog);
}

}  // namespace halmoret::core
