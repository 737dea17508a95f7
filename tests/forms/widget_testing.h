#pragma once
// Helpers of the widget tests (their main opens the Qt application).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automation/error.h"
#include "automation/events.h"

namespace halmoret::testing {

// Delivers pending events, including deletions put off by the kit.
void processEvents();

// Collects what reportUnhandled receives while it lives.
class ReportedFailures {
 public:
  ReportedFailures();
  ~ReportedFailures();
  struct Entry {
    std::int32_t number;
    std::string description;
    std::string where;
  };
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
  automation::UnhandledReporter previous_;
};

// Checks the error number and text of a thrown automation::Error.
#define EXPECT_AUTOMATION_ERROR(statement, expectedNumber, expectedText)                   \
  do {                                                                                     \
    try {                                                                                  \
      statement;                                                                           \
      ADD_FAILURE() << #statement " did not throw";                                        \
    } catch (const ::halmoret::automation::Error& e) {                                     \
      EXPECT_EQ(e.number(), expectedNumber) << e.description();                            \
      EXPECT_EQ(e.description(), expectedText);                                            \
    }                                                                                      \
  } while (false)

}  // namespace halmoret::testing
