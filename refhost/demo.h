#pragma once
// The built-in demonstration: the script refhost/examples/demo.hscript, run
// and printed like any host script, then a screenshot of its keyboard.

#include <string>

namespace halmoret::refhost {

// The text of the demonstration script.
const char* demoScript();

// Runs the demonstration, printing its transcript, saves the screenshot of
// the keyboard to `screenshot` and says where; the exit status.
int runDemo(const std::string& screenshot);

}  // namespace halmoret::refhost
