/*
 * Shows the instructions and a bounded log in a Qt widget, and passes typed keys to one handler.
 * HostWindow forwards to the Window inside its Impl; the log widget is the only store of lines, so
 * lines() reads back what add() wrote.
 */
#include "refhost/host_window.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QWidget>

#include "refhost/host_words.h"

namespace halmoret::refhost {

namespace {

QAccessibleInterface* hostWindowFace(const QString&, QObject* object);

class Window final : public QWidget {
 public:
  explicit Window(ScanMode mode) {
    // A static's initialiser runs once in the process, so a second window does not install the
    // factory again.
    static const bool faceInstalled = (QAccessible::installFactory(hostWindowFace), true);
    (void)faceInstalled;
    setWindowTitle("Halmoret host");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(instructions(mode), this));
    log = new QPlainTextEdit(this);
    log->setReadOnly(true);
    // Without focus on the log, a click there does not take the keys away from keyPressEvent
    // below.
    log->setFocusPolicy(Qt::NoFocus);
    // A session runs for hours; the log shows the latest lines, not all.
    log->setMaximumBlockCount(500);
    layout->addWidget(log);
    resize(520, 300);
    move(380, 60);
  }

  QPlainTextEdit* log;
  std::function<void(int key)> onKey;

 protected:
  void closeEvent(QCloseEvent* event) override {
    event->accept();
    // Quits outright, since the event loop could otherwise go on while another window, such as the
    // keyboard's, is still open.
    QCoreApplication::quit();
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (onKey) onKey(event->key());
  }
};

// Null for other objects lets Qt go on to its other accessibility factories.
QAccessibleInterface* hostWindowFace(const QString&, QObject* object) {
  auto* window = dynamic_cast<Window*>(object);
  return window ? new QAccessibleWidget(window, QAccessible::Window, window->windowTitle()) : nullptr;
}

}  // namespace

struct HostWindow::Impl {
  explicit Impl(ScanMode mode) : window(mode) {}
  Window window;
};

HostWindow::HostWindow(ScanMode mode) : impl_(std::make_unique<Impl>(mode)) { impl_->window.show(); }

HostWindow::~HostWindow() = default;

void HostWindow::add(const std::string& line) { impl_->window.log->appendPlainText(QString::fromStdString(line)); }

std::vector<std::string> HostWindow::lines() const {
  std::vector<std::string> result;
  // Lines pushed out by the 500-block limit are gone from here too, empty ones are skipped, and an
  // entry added with a line break comes back as two.
  for (const QString& line : impl_->window.log->toPlainText().split('\n', Qt::SkipEmptyParts))
    result.push_back(line.toStdString());
  return result;
}

void HostWindow::onKey(std::function<void(int key)> handler) { impl_->window.onKey = std::move(handler); }

}  // namespace halmoret::refhost
