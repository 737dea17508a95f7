// A switch-access host in C++: the user's settings, their switch device
// (switch-host-cpp /dev/input/by-id/usb-...; without one Space or Enter),
// a keyboard scanned by the kit's session, each sentence the user writes
// shown and spoken. The keyboard module must be registered first
// (halmoret-register <prefix>/lib/.../libhalmoret.so).
#include <iostream>
#include <string>

#include <halmoret/automation/class_table.h>
#include <halmoret/forms/application.h>
#include <halmoret/hostkit/session.h>

using namespace halmoret;

int main(int argc, char** argv) {
  forms::Application application(argc, argv);
  hostkit::Settings settings;  // the table's defaults, then the user's file
  for (const std::string& problem : hostkit::loadSettings(hostkit::settingsPath(), settings))
    std::cerr << problem << "\n";
  if (argc > 1) hostkit::setSetting(settings, "switch-device", argv[1]);
  settings.speak = true;  // through the desktop's speech service, else espeak-ng

  hostkit::Session session(settings, {
      .report = [](hostkit::SessionLine, const std::string& line) { std::cerr << line << "\n"; },
      .sentence = [](const std::string& text) { std::cout << "sentence: " << text << std::endl; },
  });
  automation::Result<automation::ObjectPtr> keyboard =
      automation::CreateObject(hostkit::keyboardProgId(settings.mode));
  if (!keyboard) return std::cerr << toString(keyboard.error()) << "\n", 1;
  session.setKeyboard(keyboard.value());
  std::cout << "scanning: press your switch to select the highlighted key" << std::endl;
  return session.run();
}
