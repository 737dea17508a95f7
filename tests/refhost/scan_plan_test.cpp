// The interactive host's scan rounds and the words it shows for what it heard.

#include <gtest/gtest.h>

#include "refhost/scan_plan.h"

namespace halmoret::refhost {
namespace {

TEST(ScanPlan, RoundsPerMode) {
  EXPECT_EQ(scanRound(ScanMode::Item), (std::vector<ScanStep>{{1, 0}, {2, 0}, {3, 0}, {4, 0}}));
  EXPECT_EQ(scanRound(ScanMode::Group), (std::vector<ScanStep>{{1, 1}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}));
  EXPECT_TRUE(scanRound(ScanMode::Directed).empty());
  EXPECT_TRUE(scanRound(ScanMode::Activate).empty());
}

TEST(ScanPlan, WordsForWhatTheHostHeard) {
  const HostCall pressed{"Wexmoor.clsWexmoor", "VKPressed", {"{id}"}, ""};
  EXPECT_EQ(inWords(pressed, ScanStep{3, 0}), "selected item 3");
  EXPECT_EQ(inWords(pressed, ScanStep{1, 1}), "selected group 1");
  EXPECT_EQ(inWords(pressed, std::nullopt), "selected the highlighted key");
  EXPECT_EQ(inWords({"Wexmoor.clsWexmoor", "VKGoNext", {"{id}"}, ""}, std::nullopt), "next keyboard requested");
  EXPECT_EQ(inWords({"Wexmoor.clsWexmoor", "VKInit", {"1.2.3.4. ", "{id}"}, ""}, std::nullopt), "keyboard registered");
  EXPECT_EQ(inWords({"Interface.Sentence", "Communicate", {"όλοι", "{id}"}, ""}, std::nullopt), "sentence: όλοι");
}

}  // namespace
}  // namespace halmoret::refhost
