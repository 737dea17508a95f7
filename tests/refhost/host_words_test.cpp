// The words the interactive host shows for what its components heard.

#include <gtest/gtest.h>

#include "refhost/host_words.h"

namespace halmoret::refhost {
namespace {

// The same VKPressed call reads differently by the step it came in: a second number of 0 names the
// item, 1 names the group, and no step leaves both out. VKInit's words leave its arguments out,
// while Communicate's show the first one.
TEST(HostWords, WordsForWhatTheHostHeard) {
  const HostCall pressed{"Wexmoor.clsWexmoor", "VKPressed", {"{id}"}, ""};
  EXPECT_EQ(inWords(pressed, hostkit::ScanStep{3, 0}), "selected item 3");
  EXPECT_EQ(inWords(pressed, hostkit::ScanStep{1, 1}), "a key was pressed while group 1 was highlighted");
  EXPECT_EQ(inWords(pressed, std::nullopt), "a key was pressed");
  EXPECT_EQ(inWords({"Wexmoor.clsWexmoor", "VKGoNext", {"{id}"}, ""}, std::nullopt), "next keyboard requested");
  EXPECT_EQ(inWords({"Wexmoor.clsWexmoor", "VKInit", {"1.2.3.4. ", "{id}"}, ""}, std::nullopt), "keyboard registered");
  EXPECT_EQ(inWords({"Interface.Sentence", "Communicate", {"όλοι", "{id}"}, ""}, std::nullopt), "sentence: όλοι");
}

}  // namespace
}  // namespace halmoret::refhost
