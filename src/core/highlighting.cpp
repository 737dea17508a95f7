// Painting frames and moving input focus for the highlight.

#include <halmoret/core/scan_vocabulary.h>
#include "core/controls.h"
#include "core/keyboard.h"

namespace halmoret::core {

namespace {

// An unknown name is ignored, so painting continues with the other keys.
void paint(Window& window, const std::string& frameName, Colour colour) {
  if (Frame* frame = firstFrame(window, frameName)) frame->setBackColor(colour);
}

void focus(Window& window, const std::string& buttonName) {
  if (Button* button = firstButton(window, buttonName)) button->setFocus();
}

}  // namespace

void Keyboard::PaintAllFrames(Window& window, automation::Bool16 flag) const {
  const Colour colour = flag ? FgColor_ : BgColor_;
  for (Control* control : window.controls()) {
    if (Frame* frame = control->asFrame()) frame->setBackColor(colour);
  }
}

void Keyboard::MoveHighlight(Window& window) const {
  // Looked up before any painting: if no key covers the cell, the throw leaves the old highlight
  // in place.
  const KeyInfo& key = Keys_[keyAtCursor()];
  PaintAllFrames(window, automation::False);
  paint(window, key.FrameName, FgColor_);
  focus(window, key.ButtonName);
}

void Keyboard::scanStep(Window& window, std::int16_t ID, const std::string& CLSID,
                        std::int16_t nType) const {
  if (CLSID != strClassID_) {
    PaintAllFrames(window, automation::False);
    return;
  }
  // Comes before the repaint, so a refused focus ends the step with the previous highlight still
  // showing.
  window.setFocus();
  PaintAllFrames(window, automation::False);
  switch (nType) {
    case scan::Item:
      // No break after a match: each entry with this number is painted, and the last one found
      // ends up with the focus.
      for (const KeyInfo& key : Keys_) {
        if (key.KeyNumber != ID) continue;
        paint(window, key.FrameName, FgColor_);
        focus(window, key.ButtonName);
      }
      break;
    case scan::Group:
      // standardKeys() gives all six entries the same group, so that group's ID lights the Next
      // frame too, and any other ID leaves nothing lit.
      for (const KeyInfo& key : Keys_) {
        if (key.GroupNumber == ID) paint(window, key.FrameName, FgColor_);
      }
      break;
    case scan::AllKeys:
      PaintAllFrames(window, automation::True);
      break;
    default:
      break;
  }
}

void Keyboard::jumpToNextKey(Window& window, const std::string& CLSID) {
  if (CLSID != strClassID_) {
    PaintAllFrames(window, automation::False);
    return;
  }
  // The rest of the highlight stays: the Next key is added to it.
  paint(window, NextFrameName, FgColor_);
  // Moved before the focus request, so the cursor stays on the Next key even if the button refuses
  // focus.
  cursor_.moveToNextKey();
  focus(window, NextButtonName);
}

}  // namespace halmoret::core
