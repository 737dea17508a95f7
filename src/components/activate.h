#pragma once
// The keyboard without the host's scanner, created as "Halmoret.Activate":
// each object opens a window of its own whose key One sends the sentence.
// Default interface `_Activate`, plus `Configuration` and `WindowOwner`.

#include <memory>
#include <string>

#include <halmoret/automation/events.h>
#include <halmoret/automation/object.h>

namespace halmoret::window {
class FrmHalmoret;
}

namespace halmoret::components {

class Activate final : public automation::Object {
 public:
  // Throws automation::Error when the identity cannot be had; then there is
  // no object.
  Activate();
  ~Activate() override;

 private:
  void Configuration_Configure(const std::string& Data);
  std::int32_t WindowOwner_hWnd();
  void frmObj_TestActivate(std::int16_t val, const std::string& str);
  // The window, or error 91 once it is unloaded.
  window::FrmHalmoret& window() const;

  std::string strClassID;
  std::unique_ptr<window::FrmHalmoret> frmObj;
  automation::MemberSink sink_{*this, "frmObj"};
};

}  // namespace halmoret::components
