// A minimal host: its own hub, a keyboard created by ProgID, three scan
// steps and a press, then what the hub heard. The keyboard module must be
// registered first (halmoret-register <prefix>/lib/.../libhalmoret.so).
#include <iostream>
#include <string>
#include <vector>

#include <halmoret/automation/class_table.h>
#include <halmoret/forms/application.h>
#include <halmoret/host/progids.h>
#include <halmoret/hostkit/host_kit.h>

using namespace halmoret;
using automation::Arg;

int main(int argc, char** argv) {
  forms::Application application(argc, argv);  // QT_QPA_PLATFORM=offscreen needs no display
  std::vector<std::string> heard;
  hostkit::HostKit kit({
      .VKInit = [&](std::int16_t, const std::string&, const std::string& id) { heard.push_back("VKInit " + id); },
      .VKPressed = [&](const std::string& id) { heard.push_back("VKPressed " + id); },
  });

  automation::Result<automation::ObjectPtr> keyboard = automation::CreateObject(host::progid::Scannable);
  if (!keyboard) return std::cerr << toString(keyboard.error()) << "\n", 1;
  forms::runEventLoop(1100);  // the keyboard registers with the hub a second after it opens
  const std::string id = automation::ClsidFromProgId(host::progid::Publisher).value();

  // Members are found by name on any of the keyboard's interfaces.
  auto call = [&](const char* member, automation::Args args) {
    automation::Result<automation::Variant> result = keyboard.value()->invoke(member, std::move(args));
    if (!result) std::cerr << member << ": " << toString(result.error()) << "\n";
    return result.ok();
  };
  const std::int16_t item = 0;
  bool ok = call("SetColor", {Arg::byValue(0x00FFFFFF), Arg::byValue(0x000000FF), Arg::byValue(item)});
  for (std::int16_t key = 1; key <= 3; ++key)
    ok = ok && call("Timer", {Arg::byValue(key), Arg::byValue(id), Arg::byValue(item)});
  ok = ok && call("frmObj_Pressed", {});  // the user selects key 3

  for (const std::string& line : heard) std::cout << "hub heard " << line << "\n";
  return ok ? 0 : 1;
}
