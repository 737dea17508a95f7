#pragma once
// One scanning keyboard's logic: its identity, key table, cursor and colours,
// and the operations that highlight keys and fit the window to them.
//
// The window is passed to each operation rather than kept, because its owner
// may close or replace it. An operation that fails (a focus request the
// window refuses, a size that overflows) throws automation::Error and stops
// there; what it had done before stays done.
//
// The methods live by subject: the constructor in keyboard.cpp, painting and
// focus (PaintAllFrames, MoveHighlight, scanStep, jumpToNextKey) in
// highlighting.cpp, the Next key and the window's size (SetColor,
// ShowNextKey, FitForm) in fitting.cpp.

#include <cstddef>
#include <cstdint>
#include <string>

#include <halmoret/automation/variant.h>
#include "core/cursor.h"
#include "core/key_table.h"
#include "core/window.h"

namespace halmoret::core {

class Keyboard {
 public:
  explicit Keyboard(std::string strClassID);

  const std::string& strClassID() const { return strClassID_; }
  const KeyTable& Keys() const { return Keys_; }
  const Cursor& cursor() const { return cursor_; }
  Colour BgColor() const { return BgColor_; }
  Colour FgColor() const { return FgColor_; }

  // Cursor only; the caller decides whether to highlight afterwards.
  void navigateCursor(std::int16_t keyCode) { cursor_.navigate(keyCode); }
  std::size_t keyAtCursor() const { return core::keyAtCursor(Keys_, cursor_); }

  // Every frame, hidden ones too, gets FgColor when `flag` is nonzero and
  // BgColor otherwise.
  void PaintAllFrames(Window& window, automation::Bool16 flag) const;
  // Highlights and focuses the key at the cursor.
  void MoveHighlight(Window& window) const;
  // One step of the host's scanner. nType 0 highlights and focuses the keys
  // numbered `ID`, 1 highlights group `ID`, 2 highlights every key. A step
  // for another keyboard clears the highlight and takes no focus.
  void scanStep(Window& window, std::int16_t ID, const std::string& CLSID,
                std::int16_t nType) const;
  // Adds the Next key to the highlight, moves the cursor there and focuses it.
  void jumpToNextKey(Window& window, const std::string& CLSID);

  // Stores the colours (kept even if a later step fails), sets the window's
  // mode, shows or hides the Next key and fits the window to it.
  void SetColor(Window& window, Colour BgColor, Colour FgColor, std::int16_t DirectedScanning);
  void ShowNextKey(Window& window, automation::Bool16 flag) const;
  // Sizes the window around every frame (flag set) or the four action frames
  // (flag clear). Throws Error(Overflow) for a size beyond 32 bits.
  void FitForm(Window& window, automation::Bool16 flag) const;

 private:
  std::string strClassID_;
  KeyTable Keys_;
  Cursor cursor_;
  Colour BgColor_ = 0;
  Colour FgColor_ = 0;
};

}  // namespace halmoret::core
