// halmoret-bare-keyboard: the keyboard's widgets in a bare Qt program, shown
// until it is ended. What halmoret-host's start is measured against.

#include <QApplication>
#include <QScreen>

#include "bare_keyboard.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  halmoret::bench::BareKeyboard keyboard(QApplication::primaryScreen()->logicalDotsPerInchX());
  keyboard.window().show();
  return app.exec();
}
