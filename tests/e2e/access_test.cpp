// Who may read and write a file is the kernel's to say: ACLs that deny what
// the mode bits allow, and grant what they withhold, run as an unprivileged
// user on both built programs. Needs root (to hand the directory to that
// user and to make files of another owner), setfacl, setpriv and the user
// nobody; skipped with a message where one is missing.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <pwd.h>
#include <unistd.h>

#include "tests/e2e/program_test.h"

namespace e2e {
namespace {

class Access : public e2e::ProgramTest {};
AGECUT_PROGRAM_SUITE(Access);

TEST_P(Access, AclsDecideWhatMayBeDeleted) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to make files of another owner";
  if (!MachineCan("command -v setfacl")) GTEST_SKIP() << "setfacl is not installed (package acl)";
  if (!MachineCan("command -v setpriv")) GTEST_SKIP() << "setpriv is not installed";
  const struct passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "there is no user nobody";
  std::string user = std::to_string(nobody->pw_uid);
  std::string group = std::to_string(nobody->pw_gid);
  struct Case {
    const char* name;
    const char* mode;
    const char* acl;  // for setfacl -m, or empty
    bool stays;
  } cases[] = {
      {"plain666", "666", "", false},
      {"plain600", "600", "", true},
      {"userdenied", "666", "u:NOBODY:---", true},
      {"usergranted", "600", "u:NOBODY:rw-", false},
      {"userreadonly", "600", "u:NOBODY:r--", true},
      {"groupdenied", "666", "g:GROUP:---", true},
      {"groupgranted", "600", "g:GROUP:rw-", false},
      {"masked", "600", "u:NOBODY:rw-,m::r--", true},
  };
  std::string setup = "chown " + user + " '" + dir.path() + "'";
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    MakeFile(dir / c.name, LocalTime(100));
    std::string acl = c.acl;
    for (auto [word, id] : {std::pair<std::string, std::string>{"NOBODY", user}, {"GROUP", group}}) {
      for (size_t at = acl.find(word); at != std::string::npos; at = acl.find(word)) acl.replace(at, word.size(), id);
    }
    setup += " && chmod " + std::string(c.mode) + " '" + (dir / c.name) + "'";
    if (!acl.empty()) setup += " && setfacl -m " + acl + " '" + (dir / c.name) + "'";
    if (c.stays) expected.push_back(c.name);
  }
  ASSERT_EQ(std::system(setup.c_str()), 0) << setup;
  std::sort(expected.begin(), expected.end());
  Options options = In(dir);
  options.wrapper = {"setpriv", "--reuid=" + user, "--regid=" + group, "--clear-groups"};
  Result result = Run({"/D:30", "/V"}, options);
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(Names(dir.path()), expected) << result.output;
  // What may not be opened is left alone without a word, as a read-only
  // file is.
  EXPECT_EQ(Count(result.output, "could not be deleted ("), 0) << result.output;
  EXPECT_EQ(Count(result.output, "- deleted."), 3) << result.output;
}

}  // namespace
}  // namespace e2e
