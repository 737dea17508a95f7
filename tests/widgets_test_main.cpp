// Widgets need an application before the first keyboard opens.
#include <gtest/gtest.h>

#include <halmoret/forms/application.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  halmoret::forms::Application app(argc, argv);
  return RUN_ALL_TESTS();
}
