// Writes halmoret-host's manual page: the template with its OPTIONS made
// from the settings table and the host's own options, so that the page
// says what --help says. Run by the build: manual_page TEMPLATE OUTPUT.
#include <fstream>
#include <iostream>
#include <sstream>

#include <halmoret/hostkit/settings_doc.h>
#include "refhost/options.h"

namespace {

using namespace halmoret;

bool replace(std::string& text, const std::string& mark, const std::string& with) {
  const std::size_t at = text.find(mark);
  if (at == std::string::npos) return false;
  text.replace(at, mark.size(), with);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: manual_page TEMPLATE OUTPUT\n";
    return 2;
  }
  std::ostringstream read;
  read << std::ifstream(argv[1]).rdbuf();
  std::string page = read.str();
  // Each generated block ends with a newline, as the mark's own line did.
  auto block = [](std::string text) {
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  };
  if (!replace(page, "@INTERACTIVE_OPTIONS@", block(hostkit::settingsManual(hostkit::settingsTable()))) ||
      !replace(page, "@SESSION_OPTIONS@", block(hostkit::settingsManual(refhost::sessionOptionRows())))) {
    std::cerr << "manual_page: " << argv[1] << " lacks @INTERACTIVE_OPTIONS@ or @SESSION_OPTIONS@\n";
    return 1;
  }
  std::ofstream out(argv[2]);
  out << page;
  return out.close(), out ? 0 : 1;
}
