// The host's scanner calls Timer several times a second for as long as the
// user uses the keyboard: a step must do only what it changes. It activates
// the window only when it is not the active window already, writes nothing
// to the log, and repaints only the frames whose colour it changed.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <map>

#include <halmoret/forms/application.h>
#include "forms/qt_access_p.h"
#include "keyboard_fixture.h"

namespace halmoret::components::testing {
namespace {

// Counts every message Qt logs while it lives, whatever would filter it later.
class LoggedMessages {
 public:
  LoggedMessages() {
    count_ = 0;
    previous_ = qInstallMessageHandler(&LoggedMessages::count);
  }
  ~LoggedMessages() { qInstallMessageHandler(previous_); }
  int count() const { return count_; }

 private:
  static void count(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    ++count_;
    if (previous_) previous_(type, context, message);
  }
  static inline int count_ = 0;
  static inline QtMessageHandler previous_ = nullptr;
};

// Counts the paint events of the frames.
class FramePaints : public QObject {
 public:
  explicit FramePaints(forms::Form& form) {
    for (const char* name : {"frmAction1", "frmAction2", "frmAction3", "frmAction4", "frmNext"})
      forms::widgetOf(form, name)->installEventFilter(this), names_[forms::widgetOf(form, name)] = name;
  }
  std::vector<std::string> painted() const {
    std::vector<std::string> out;
    for (const auto& [widget, name] : names_)
      if (painted_.count(widget)) out.push_back(name);
    std::sort(out.begin(), out.end());
    return out;
  }
  void clear() { painted_.clear(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted_[watched] = true;
    return false;
  }

 private:
  std::map<QObject*, std::string> names_;
  std::map<QObject*, bool> painted_;
};

// Frames decide after a step, in a pass of the event loop, whether they need
// painting; the painting comes in the next.
void paintPending() {
  forms::runEventLoop(0);
  forms::runEventLoop(0);
}

class QuietStepTest : public KeyboardTest {
 protected:
  void SetUp() override {
    kb = create("Halmoret.Scannable");
    ASSERT_TRUE(kb);
    ASSERT_TRUE(setColor(kb, 1).ok());
    forms::runEventLoop(0);
  }
  void TearDown() override {
    kb.reset();
    forms::runEventLoop(0);
  }
  ObjectPtr kb;
};

struct Step {
  std::int16_t id;
  std::int16_t nType;
};

TEST_F(QuietStepTest, StepsOnTheActiveWindowActivateNothingAndLogNothing) {
  ASSERT_TRUE(timer(kb, 1, 0).ok());
  forms::runEventLoop(0);
  QWidget* window = forms::widgetOf(formOf(kb));
  ASSERT_EQ(QApplication::activeWindow(), window);

  LoggedMessages logged;
  int activations = 0;
  struct ActivationCount : QObject {
    int& n;
    explicit ActivationCount(int& count) : n(count) {}
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::WindowActivate) ++n;
      return false;
    }
  } counter(activations);
  window->installEventFilter(&counter);
  // Item steps over every key, group and all-keys steps, the Next key.
  const Step steps[] = {{2, 0}, {3, 0}, {4, 0}, {5, 0}, {1, 0}, {1, 1}, {2, 1}, {9, 2}, {6, 0}, {2, 0}};
  for (const Step& s : steps) {
    ASSERT_TRUE(timer(kb, s.id, s.nType).ok());
    forms::runEventLoop(0);
  }
  ASSERT_TRUE(call(kb, "clsLindquay", "NextVK", {Arg::byValue(identity)}).ok());
  forms::runEventLoop(0);
  window->removeEventFilter(&counter);
  EXPECT_EQ(logged.count(), 0);
  EXPECT_EQ(activations, 0);
  EXPECT_EQ(QApplication::activeWindow(), window);
  EXPECT_EQ(focus(formOf(kb)), "cmdNext");
}

TEST_F(QuietStepTest, AStepTakesTheActivationBackFromAnotherWindow) {
  ASSERT_TRUE(timer(kb, 1, 0).ok());
  forms::Form other("other", "other", 3, 600, 600);
  other.show();
  other.setFocus();
  forms::runEventLoop(0);
  ASSERT_NE(QApplication::activeWindow(), forms::widgetOf(formOf(kb)));

  ASSERT_TRUE(timer(kb, 3, 0).ok());
  forms::runEventLoop(0);
  EXPECT_EQ(QApplication::activeWindow(), forms::widgetOf(formOf(kb)));
  EXPECT_EQ(focus(formOf(kb)), "cmdAction3");
  // A group step moves no focus but still takes the window's.
  other.setFocus();
  forms::runEventLoop(0);
  ASSERT_TRUE(timer(kb, 1, 1).ok());
  forms::runEventLoop(0);
  EXPECT_EQ(QApplication::activeWindow(), forms::widgetOf(formOf(kb)));
  EXPECT_EQ(focus(formOf(kb)), "cmdAction3");
}

// Hidden and shown again in one turn of the event loop, before the window
// system has told Qt that the window lost its activation.
TEST_F(QuietStepTest, AWindowShownAgainIsActivatedAgain) {
  ASSERT_TRUE(timer(kb, 2, 0).ok());
  forms::runEventLoop(0);
  ASSERT_TRUE(configure(kb, "Invisible").ok());
  ASSERT_TRUE(configure(kb, "Visible").ok());
  ASSERT_TRUE(timer(kb, 3, 0).ok());
  forms::runEventLoop(0);
  forms::runEventLoop(0);
  EXPECT_EQ(QApplication::activeWindow(), forms::widgetOf(formOf(kb)));
  EXPECT_EQ(focus(formOf(kb)), "cmdAction3");
}

TEST_F(QuietStepTest, OnlyFramesWhoseColourChangedArePainted) {
  struct Case {
    const char* name;
    Step before;
    Step step;
    std::vector<std::string> painted;
  };
  const Case cases[] = {
      {"one key to the next", {1, 0}, {2, 0}, {"frmAction1", "frmAction2"}},
      {"the same key again", {3, 0}, {3, 0}, {}},
      {"a key to all keys", {4, 0}, {9, 2}, {"frmAction1", "frmAction2", "frmAction3", "frmNext"}},
      {"all keys to a key", {9, 2}, {4, 0}, {"frmAction1", "frmAction2", "frmAction3", "frmNext"}},
      {"all keys again", {9, 2}, {9, 2}, {}},
      {"a key to nothing", {2, 0}, {0, 0}, {"frmAction2"}},
  };
  FramePaints paints(formOf(kb));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(timer(kb, c.before.id, c.before.nType).ok());
    paintPending();
    paints.clear();
    ASSERT_TRUE(timer(kb, c.step.id, c.step.nType).ok());
    paintPending();
    EXPECT_EQ(paints.painted(), c.painted);
  }
}

}  // namespace
}  // namespace halmoret::components::testing
