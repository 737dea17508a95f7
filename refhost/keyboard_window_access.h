#pragma once
// The keyboard window of an object that owns one: found through the object's
// WindowOwner interface (its native handle) and driven through the window
// kit with real input, as a user would.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <halmoret/automation/object.h>

namespace halmoret::forms {
class Form;
}

namespace halmoret::refhost {

class KeyboardWindow {
 public:
  // Throws automation::Error: 430 when `owner` owns no window, the owner's
  // own error when its window is closed, 91 when no window of this process
  // has the handle it gives.
  explicit KeyboardWindow(automation::Object& owner);

  void click(std::string_view control);
  void pressKey(std::string_view control, std::int16_t keyCode);
  void keyDown(std::string_view control, std::int16_t keyCode);
  void keyUp(std::string_view control, std::int16_t keyCode);

  // One line for the window, then one per control in declaration order:
  //   window visible=true left=1000 top=100 width=3330 height=2235 border=3 toolwindow=false focus=cmdAction1
  //   frmAction1 frame visible=true back=0x00C0C0FF left=120 top=0 width=1455 height=855
  std::vector<std::string> state() const;

  void saveScreenshot(const std::string& path) const;

 private:
  forms::Form* form_;
};

}  // namespace halmoret::refhost
