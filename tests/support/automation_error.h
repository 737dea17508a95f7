#pragma once
// Checking the automation::Error that a statement throws, for every suite.

#include <gtest/gtest.h>

#include <optional>

#include <halmoret/automation/error.h>

namespace halmoret::testing {

// The automation::Error that `statement()` throws; nullopt when it returns.
// Anything else it throws passes on to GoogleTest, which reports it.
template <class Statement>
std::optional<automation::Error> thrownError(Statement&& statement) {
  try {
    statement();
  } catch (const automation::Error& e) {
    return e;
  }
  return std::nullopt;
}

}  // namespace halmoret::testing

// Expects `statement` to throw an automation::Error with this number (and,
// in the first form, exactly this description).
#define EXPECT_AUTOMATION_ERROR(statement, expectedNumber, expectedText)                       \
  do {                                                                                         \
    if (const auto error_ = ::halmoret::testing::thrownError([&] { statement; })) {            \
      EXPECT_EQ(error_->number(), expectedNumber) << error_->description();                    \
      EXPECT_EQ(error_->description(), expectedText);                                          \
    } else {                                                                                   \
      ADD_FAILURE() << #statement " did not throw";                                            \
    }                                                                                          \
  } while (false)

#define EXPECT_AUTOMATION_ERROR_NUMBER(statement, expectedNumber)                              \
  do {                                                                                         \
    if (const auto error_ = ::halmoret::testing::thrownError([&] { statement; }))              \
      EXPECT_EQ(error_->number(), expectedNumber) << error_->description();                    \
    else                                                                                       \
      ADD_FAILURE() << #statement " did not throw";                                            \
  } while (false)
