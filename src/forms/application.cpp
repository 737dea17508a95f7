#include <halmoret/forms/application.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

namespace halmoret::forms {

namespace {

QtMessageHandler previousHandler = nullptr;

// Window systems without stacking or size hints (the offscreen one) say so
// at every raise; that says nothing about the program, so it is not passed on.
void dropUnsupportedNotices(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support"))) return;
  previousHandler(type, context, message);
}

}  // namespace

struct Application::Impl {
  std::unique_ptr<QApplication> owned;
};

Application::Application(int& argc, char** argv) : impl_(std::make_unique<Impl>()) {
  if (qApp) return;
  previousHandler = qInstallMessageHandler(dropUnsupportedNotices);
  impl_->owned = std::make_unique<QApplication>(argc, argv);
}

Application::~Application() {
  // Widgets whose deletion was put off while a handler ran.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  if (impl_->owned) {
    impl_->owned.reset();
    qInstallMessageHandler(previousHandler);
  }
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
