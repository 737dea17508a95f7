#include "forms/application.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

namespace halmoret::forms {

struct Application::Impl {
  std::unique_ptr<QApplication> owned;
};

Application::Application(int& argc, char** argv) : impl_(std::make_unique<Impl>()) {
  if (!qApp) impl_->owned = std::make_unique<QApplication>(argc, argv);
}

Application::~Application() {
  // Widgets whose deletion was put off while a handler ran.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

int Application::exec() { return QApplication::exec(); }

void runEventLoop(int milliseconds) {
  if (milliseconds <= 0) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return;
  }
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace halmoret::forms
