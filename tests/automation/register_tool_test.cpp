// halmoret-register run as a user runs it: exit status, standard output and
// standard error.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "registry_file.h"

namespace {

namespace fs = std::filesystem;

struct ToolRun {
  int status;
  std::string out, err;
};

std::string quoted(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string slurp(const fs::path& p) {
  std::ostringstream out;
  out << std::ifstream(p).rdbuf();
  return out.str();
}

class RegisterToolTest : public RegistryFile {
 protected:
  ToolRun run(const std::vector<std::string>& args, const fs::path& dir = fs::current_path()) {
    const fs::path out = path().string() + ".out", err = path().string() + ".err";
    std::string command = "cd " + quoted(dir.string()) + " && " + quoted(REGISTER_TOOL);
    for (const std::string& a : args) command += " " + quoted(a);
    command += " >" + quoted(out.string()) + " 2>" + quoted(err.string());
    const int raw = std::system(command.c_str());
    ToolRun r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(out), slurp(err)};
    fs::remove(out);
    fs::remove(err);
    return r;
  }
  const std::string fake = fs::canonical(FAKE_SERVER).string();
};

TEST_F(RegisterToolTest, HelpGoesToStandardOutput) {
  const ToolRun r = run({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("Usage: halmoret-register MODULE", 0), 0u) << r.out;
  EXPECT_EQ(r.err, "");
}

TEST_F(RegisterToolTest, UsageErrorsExitWithTwo) {
  const std::vector<std::vector<std::string>> rows = {
      {}, {"--bogus"}, {"--unregister"}, {"--list", "extra"}, {"a.so", "b.so"}};
  for (const auto& args : rows) {
    const ToolRun r = run(args);
    EXPECT_EQ(r.status, 2) << ::testing::PrintToString(args);
    EXPECT_EQ(r.err.rfind("halmoret-register: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("Usage:"), std::string::npos);
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(RegisterToolTest, RegistersListsAndUnregistersAModule) {
  // A relative MODULE is taken from the working directory.
  ToolRun r = run({fs::path(fake).filename().string()}, fs::path(fake).parent_path());
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Registered " + fake + "\n");

  r = run({"--list"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Registry " + path().string() + "\n" +
                       "Type library Fake 2.5 {F0000000-0000-4000-8000-000000000000}\n"
                       "  library " + fake + "\n"
                       "  references StdAutomation {3F9D5C70-21A4-4E8B-B6D3-7A0C1E5F2B90}\n"
                       "Class Fake.Thing {F0000000-0000-4000-8000-000000000011}\n"
                       "  library " + fake + "\n"
                       "  threading Apartment, type library {F0000000-0000-4000-8000-000000000000}\n"
                       "  interface _Thing {F0000000-0000-4000-8000-000000000001} (default)\n"
                       "    HostClsid()\n"
                       "    Twice(&n i2)\n"
                       "Class Fake.Failing {F0000000-0000-4000-8000-000000000012}\n"
                       "  library " + fake + "\n"
                       "  threading Apartment, type library {F0000000-0000-4000-8000-000000000000}\n"
                       "  interface _Failing {F0000000-0000-4000-8000-000000000002} (default)\n");

  r = run({"--unregister", fake});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Unregistered " + fake + "\n");
  r = run({"--list"});
  EXPECT_EQ(r.out, "Registry " + path().string() + "\nNo classes registered\n");
}

TEST_F(RegisterToolTest, UnregisteringAModuleThatIsNotRegisteredSaysSo) {
  const std::string notRegistered =
      "Not registered: " + fake + " (nothing removed from " + path().string() + ")\n";
  // No registry file at all.
  ToolRun r = run({"--unregister", fake});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, notRegistered);
  EXPECT_EQ(r.err, "");

  // Removed already: the second time there is nothing of it left.
  ASSERT_EQ(run({fake}).status, 0);
  r = run({"--unregister", fake});
  EXPECT_EQ(r.out, "Unregistered " + fake + "\n");
  const std::string emptied = read();
  r = run({"--unregister", fake});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, notRegistered);
  EXPECT_EQ(read(), emptied);
}

TEST_F(RegisterToolTest, FailuresGoToStandardErrorWithStatusOne) {
  const std::string missing = (fs::path(fake).parent_path() / "libnothere.so").string();
  ToolRun r = run({missing});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "halmoret-register: error 53: module " + missing + ": file not found\n");
  EXPECT_EQ(r.out, "");

  write("{");
  r = run({"--list"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("halmoret-register: error 321: Bad file format: registry " + path().string() + ": not JSON", 0),
            0u)
      << r.err;
  r = run({fake});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err.rfind("halmoret-register: error 321: module " + fake + ": Bad file format: registry " +
                            path().string() + ": not JSON",
                        0),
            0u)
      << r.err;
  EXPECT_EQ(read(), "{");  // a registry it cannot read is left as it was
}

}  // namespace
