#include <halmoret/forms/application.h>

#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <mutex>

#include <halmoret/automation/error.h>
#include "automation/application_thread_p.h"
#include "automation/nested_calls_p.h"
#include "forms/application_p.h"
#include "forms/handle_table_p.h"

namespace halmoret::forms {

namespace {

QtMessageHandler previousHandler = nullptr;
bool closing = false;  // see applicationClosing
// What other threads may post to: the Qt application an Application made,
// until it starts to close. The lock keeps a post from racing its end.
std::mutex postGuard;
QCoreApplication* postTarget = nullptr;

// Window systems without stacking or size hints (the offscreen one) say so
// at every raise; that says nothing about the program, so it is not passed on.
void dropUnsupportedNotices(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support"))) return;
  previousHandler(type, context, message);
}

}  // namespace

bool applicationClosing() { return closing; }

bool postToApplicationThread(std::function<void()> work) {
  const std::lock_guard lock(postGuard);
  if (!postTarget) return false;
  QMetaObject::invokeMethod(postTarget, std::move(work), Qt::QueuedConnection);
  return true;
}

struct Application::Impl {
  std::unique_ptr<QApplication> owned;
};

Application::Application(int& argc, char** argv) : impl_(std::make_unique<Impl>()) {
  automation::onApplicationThread().value();
  if (closing)
    throw automation::Error(automation::errc::InvalidCall,
                            "the application is closing: open it again once the call that closed it has returned");
  if (qApp) return;
  previousHandler = qInstallMessageHandler(dropUnsupportedNotices);
  impl_->owned = std::make_unique<QApplication>(argc, argv);
  const std::lock_guard lock(postGuard);
  postTarget = impl_->owned.get();
}

Application::~Application() {
  if (!impl_->owned) {
    // Widgets whose deletion was put off while a handler ran.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return;
  }
  // The windows go first, so that keyboards that outlive the application
  // find them closed. Qt's application itself cannot go while a call runs
  // (a host's callback that closes it from inside a keyboard's call, or from
  // an event it is delivering): the event loops are told to return, and it
  // goes once the outermost call has.
  {
    const std::lock_guard lock(postGuard);
    postTarget = nullptr;
  }
  unloadEveryForm();
  closing = true;
  std::shared_ptr<QApplication> application(impl_->owned.release());
  if (automation::nestedCalls() > 0) QCoreApplication::exit(0);
  automation::afterOutermostCall([application]() mutable {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    application.reset();
    qInstallMessageHandler(previousHandler);
    closing = false;
  });
}

int Application::exec() {
  const automation::NestedCall nested;
  return QApplication::exec();
}

void runEventLoop(int milliseconds) {
  if (!qApp || closing) return;
  const automation::NestedCall nested;  // before the loop: it ends after the loop is gone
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
