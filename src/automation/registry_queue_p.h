#pragma once
// The line writers of one registry wait in for its lock, so that they take
// it in the order they came: a busy lock is never taken by a newcomer, nor
// by the writer that just let it go, while others wait.
//
// Each waiter holds a ticket, a file ".<lock file>.wait.<time>-<pid>" beside
// the lock file, locked by its owner while it waits and removed when it has
// the lock or gives up. The oldest live ticket goes first. A ticket whose
// lock no one holds is a dead waiter's, removed by whoever sees it; tickets
// of other users (who may plant files in a shared folder) are not counted.

#include <filesystem>
#include <string>

namespace halmoret::automation {

class WaitingLine {
 public:
  explicit WaitingLine(const std::filesystem::path& lock) : lock_(lock) {}
  ~WaitingLine();  // leaves the line
  WaitingLine(const WaitingLine&) = delete;
  WaitingLine& operator=(const WaitingLine&) = delete;

  // Whether this writer may try the lock now: no one else is waiting, or
  // this writer's ticket is the oldest. Joins the line when others wait.
  bool myTurn();
  // Takes a ticket, if it has none: the lock was busy.
  void join();

 private:
  // The oldest live ticket of this user's other than `mine`, or "" when
  // none; dead ones are removed on the way.
  std::string oldestOther() const;
  void takeTicket();

  std::filesystem::path lock_;
  std::string ticket_;  // the name of this writer's, or "" while it has none
  int fd_ = -1;         // the ticket, locked
};

}  // namespace halmoret::automation
