#pragma once
// Reads the keyboard window's pixels back from the X server whenever the event
// loop has nothing left to do, and holds each shown frame, outside the
// buttons in front of it, against the frame's BackColor. The moment is Qt's
// (its GLib event dispatcher about to block with no source ready), so a
// repaint that Qt still owes is never taken for a wrong one; a frame counts
// as wrong when two such moments in a row find it wrong alike.

#include <QObject>
#include <QRect>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "window/frm_halmoret.h"

namespace halmoret::window {

class ScreenWatch final : public QObject {
 public:
  // False, with the reason in `why`, where the watch cannot work.
  static bool possible(std::string& why);

  explicit ScreenWatch(FrmHalmoret& window);
  ~ScreenWatch() override;

  // Names what came before, for the mismatches seen from now on.
  void setContext(std::string context) { context_ = std::move(context); }
  // Checks that compared pixels, and (frame, check) pairs that differed.
  int comparisons() const { return comparisons_; }
  int mismatches() const { return mismatches_; }
  const std::vector<std::string>& examples() const { return examples_; }

 private:
  void atIdle();
  void compare();

  FrmHalmoret& window_;
  QMetaObject::Connection connection_;
  std::string context_;
  int comparisons_ = 0;
  int mismatches_ = 0;
  std::vector<std::string> examples_;
  // Frames found wrong by the last comparison: the colour shown and wanted.
  std::map<const QWidget*, std::pair<std::uint32_t, std::uint32_t>> suspects_;
};

}  // namespace halmoret::window
