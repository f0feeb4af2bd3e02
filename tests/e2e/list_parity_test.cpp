// A list run (/L) names every file as the real run after it does, wherever
// the deletion itself would be refused: one table of fixtures, each run
// both ways on both built programs. Locks are found by the kernel's list,
// or asked of each file (in a pid namespace of its own, on an overlay, on
// FUSE); the directory's own rules refuse an unprivileged user (no write
// permission, the sticky bit); an immutable file refuses root. A fixture
// that needs what the machine lacks (root, a mount, a tool, the user
// nobody) is skipped with the reason; the others still run.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/e2e/mounts.h"
#include "tests/e2e/program_test.h"

namespace e2e {
namespace {

class ListParity : public e2e::ProgramTest {};
AGECUT_PROGRAM_SUITE(ListParity);

// What a run said of each file it named: "deleted", "refused (REASON)",
// "refused" or "kept (REASON)", the list's tense turned into the real
// run's.
using Outcomes = std::map<std::string, std::string>;

Outcomes Named(const std::string& output) {
  Outcomes named;
  const std::vector<std::pair<std::string, std::string>> endings = {
      {" bytes - would be deleted.", "deleted"}, {" byte - would be deleted.", "deleted"},
      {" - deleted.", "deleted"},                {" - would not be deleted", "refused"},
      {" - could not be deleted", "refused"},    {" - kept (", "kept ("},
  };
  for (size_t at = output.find("\nfile: "); at != std::string::npos; at = output.find("\nfile: ", at + 1)) {
    std::string line = output.substr(at + 7, output.find('\n', at + 1) - at - 7);
    for (const auto& [ending, outcome] : endings) {
      size_t found = line.find(ending);
      if (found == std::string::npos) continue;
      std::string name = line.substr(0, found);
      if (outcome == "deleted" && ending.find("would") != std::string::npos) name = name.substr(0, name.find("  "));
      std::string rest = line.substr(found + ending.size());
      if (!rest.empty() && rest.back() == '.') rest.pop_back();
      named[name] = outcome + (outcome == "refused" ? rest : outcome == "kept (" ? rest : "");
      break;
    }
  }
  return named;
}

// The count: the line before the sweep's closing empty line, in the real
// run's words.
std::string CountLine(std::string text) {
  size_t end = text.find("\n\ndone!");
  if (end == std::string::npos) return "";
  size_t start = text.rfind('\n', end - 1) + 1;
  std::string line = text.substr(start, end - start);
  for (auto [from, to] : {std::pair<std::string, std::string>{" would not be deleted", " could not be deleted"},
                          {" would be deleted", " deleted"}}) {
    for (size_t at = line.find(from); at != std::string::npos; at = line.find(from)) line.replace(at, from.size(), to);
  }
  return line;
}

// Where a fixture lives.
enum class Place { Here, Overlay, Fusefat, ExfatFuse };
// Who runs it.
enum class As { Root, PidNamespace, Nobody };

// A FAT or exFAT image mounted through its FUSE driver for one fixture.
class FuseImage {
 public:
  explicit FuseImage(Place place) {
    std::string image = base_ / "image", mount = base_ / "mount";
    std::string make;
    if (place == Place::Fusefat) {
      make = "command -v fusefat && mkfs.fat '" + image + "' && fusefat -o rw+ '" + image + "' '" + mount + "'";
    } else {
      // As root the driver mounts a block device (fuseblk).
      make = "command -v mount.exfat-fuse && mkfs.exfat '" + image + "' && dev=$(losetup -f --show '" + image +
             "') && echo $dev > '" + (base_ / "device") + "' && mount.exfat-fuse $dev '" + mount + "'";
    }
    mkdir(mount.c_str(), 0755);
    mounted_ = MachineCan("(truncate -s 64M '" + image + "' && " + make + ")") &&
               MachineCan("grep -q ' " + mount + " fuse' /proc/mounts");
    path_ = mount;
  }
  ~FuseImage() {
    MachineCan("(umount '" + path_ + "'; [ ! -s '" + (base_ / "device") + "' ] || losetup -d $(cat '" +
               (base_ / "device") + "'))");
  }
  FuseImage(const FuseImage&) = delete;
  FuseImage& operator=(const FuseImage&) = delete;
  bool mounted() const { return mounted_; }
  const std::string& path() const { return path_; }

 private:
  TempDir base_;
  std::string path_;
  bool mounted_ = false;
};

struct Fixture {
  const char* label;
  Place place;
  As as;
  // Files made old (100 days), and who owns them ("" for the one who runs
  // it: root, or nobody), with their mode (0: as made).
  struct File {
    const char* name;
    const char* owner;
    mode_t mode;
  };
  std::vector<File> files;
  std::vector<std::string> locked;  // flocked by another process throughout
  const char* directoryOwner;       // "" for root
  mode_t directoryMode;
  std::vector<std::string> immutable;  // chattr +i
  Outcomes expected;                   // the files named, and how; the rest are not named
};

const Fixture kFixtures[] = {
    {"locks by the kernel's list", Place::Here, As::Root,
     {{"free", "", 0}, {"flocked", "", 0}}, {"flocked"}, "", 0755, {},
     {{"free", "deleted"}, {"flocked", "refused (in use)"}}},
    {"locks asked in a pid namespace", Place::Here, As::PidNamespace,
     {{"free", "", 0}, {"flocked", "", 0}}, {"flocked"}, "", 0755, {},
     {{"free", "deleted"}, {"flocked", "refused (in use)"}}},
    {"locks asked on an overlay", Place::Overlay, As::Root,
     {{"free", "", 0}, {"flocked", "", 0}}, {"flocked"}, "", 0755, {},
     {{"free", "deleted"}, {"flocked", "refused (in use)"}}},
    {"locks asked on fusefat", Place::Fusefat, As::Root,
     {{"flocked", "", 0}}, {"flocked"}, "", 0755, {},
     {{"flocked", "refused (in use)"}}},
    {"locks asked on exfat-fuse", Place::ExfatFuse, As::Root,
     {{"free", "", 0}, {"flocked", "", 0}}, {"flocked"}, "", 0755, {},
     {{"free", "deleted"}, {"flocked", "refused (in use)"}}},
    {"a directory the user may not write", Place::Here, As::Nobody,
     {{"mine", "", 0666}, {"open", "daemon", 0666}}, {}, "", 0755, {},
     {{"mine", "refused (access denied)"}, {"open", "refused (access denied)"}}},
    {"a sticky directory of another user", Place::Here, As::Nobody,
     {{"mine", "", 0644}, {"theirs", "daemon", 0666}}, {}, "", 01777, {},
     {{"mine", "deleted"}, {"theirs", "refused (access denied)"}}},
    {"a sticky directory of the user's own", Place::Here, As::Nobody,
     {{"mine", "", 0644}, {"theirs", "daemon", 0666}}, {}, "nobody", 01777, {},
     {{"mine", "deleted"}, {"theirs", "deleted"}}},
    {"an immutable file", Place::Here, As::Root,
     {{"free", "", 0644}, {"frozen", "", 0644}}, {}, "", 0755, {"frozen"},
     {{"free", "deleted"}, {"frozen", "refused (access denied)"}}},
};

TEST_P(ListParity, ListNamesEachFileAsTheRealRunDoes) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root: mounts, namespaces, files of other owners";
  const struct passwd* nobody = getpwnam("nobody");
  for (const Fixture& fixture : kFixtures) {
    SCOPED_TRACE(fixture.label);
    if (fixture.as == As::Nobody && (nobody == nullptr || !MachineCan("command -v setpriv"))) {
      std::printf("skipped (%s): needs the user nobody and setpriv\n", fixture.label);
      continue;
    }
    if (fixture.as == As::PidNamespace && !MachineCan("unshare --pid --fork --mount-proc true")) {
      std::printf("skipped (%s): no pid namespace can be made here\n", fixture.label);
      continue;
    }
    std::unique_ptr<Mount> overlay;
    std::unique_ptr<FuseImage> fuse;
    std::unique_ptr<TempDir> here;
    std::string where;
    if (fixture.place == Place::Overlay) {
      overlay = std::make_unique<Mount>(Mount::Kind::Overlay);
      if (!overlay->mounted()) {
        std::printf("skipped (%s): %s\n", fixture.label, overlay->why().c_str());
        continue;
      }
      where = overlay->path();
    } else if (fixture.place == Place::Fusefat || fixture.place == Place::ExfatFuse) {
      fuse = std::make_unique<FuseImage>(fixture.place);
      if (!fuse->mounted()) {
        std::printf("skipped (%s): the image cannot be mounted through FUSE here\n", fixture.label);
        continue;
      }
      where = fuse->path();
    } else {
      here = std::make_unique<TempDir>();
      where = here->path();
    }
    const std::string user = nobody != nullptr ? std::to_string(nobody->pw_uid) : "";
    const std::string group = nobody != nullptr ? std::to_string(nobody->pw_gid) : "";
    const bool chattr = !fixture.immutable.empty();
    if (chattr && !MachineCan("command -v chattr")) {
      std::printf("skipped (%s): chattr is not installed\n", fixture.label);
      continue;
    }

    {
      std::string setup = "true";
      for (const Fixture::File& file : fixture.files) {
        std::string path = where + "/" + file.name;
        MakeFile(path, LocalTime(100));
        std::string owner = *file.owner != '\0' ? file.owner : fixture.as == As::Nobody ? user : "";
        if (!owner.empty()) setup += " && chown " + owner + " '" + path + "'";
        if (file.mode != 0) setup += " && chmod " + std::to_string(file.mode >> 6 & 7) + std::to_string(file.mode >> 3 & 7) +
                 std::to_string(file.mode & 7) + " '" + path + "'";
        SetTime(path, LocalTime(100));
      }
      MakeFile(where + "/young", LocalTime(1));
      for (const std::string& name : fixture.immutable) setup += " && chattr +i '" + where + "/" + name + "'";
      if (*fixture.directoryOwner != '\0') setup += " && chown " + std::string(fixture.directoryOwner) + " '" + where + "'";
      ASSERT_EQ(std::system(setup.c_str()), 0) << setup;
      // Mounted file systems keep their own root's mode.
      if (fixture.place == Place::Here) {
        ASSERT_EQ(chmod(where.c_str(), fixture.directoryMode), 0);
      }
      std::vector<std::string> paths;
      for (const std::string& name : fixture.locked) paths.push_back(where + "/" + name);
      std::unique_ptr<LockHolder> holder;
      if (!paths.empty()) {
        holder = std::make_unique<LockHolder>(paths, LockHolder::Kind::Flock);
        ASSERT_TRUE(holder->holding()) << "the locks could not be taken";
      }
      const std::vector<std::string> before = Names(where);

      Options options;
      options.directory = where;
      options.deadlineSeconds = 60;
      if (fixture.as == As::PidNamespace) options.wrapper = {"unshare", "--pid", "--fork", "--mount-proc"};
      if (fixture.as == As::Nobody) options.wrapper = {"setpriv", "--reuid=" + user, "--regid=" + group, "--clear-groups"};
      Result list = Run({"/D:30", "/L"}, options);
      EXPECT_EQ(list.exitCode, 0) << list.errors;
      EXPECT_EQ(Names(where), before) << "a list run deleted something";
      Result real = Run({"/D:30", "/V"}, options);
      EXPECT_EQ(real.exitCode, 0) << real.errors;
      EXPECT_EQ(Named(list.output), fixture.expected) << list.output;
      EXPECT_EQ(Named(real.output), fixture.expected) << real.output;
      EXPECT_EQ(CountLine(list.output), CountLine(real.output)) << list.output << real.output;
      for (const Fixture::File& file : fixture.files) {
        std::string outcome = fixture.expected.count(file.name) ? fixture.expected.at(file.name) : "";
        EXPECT_EQ(Exists(where + "/" + file.name), outcome != "deleted") << file.name;
      }
      holder.reset();
      // Back to a directory the tests may empty.
      std::string undo = "true";
      for (const std::string& name : fixture.immutable) undo += " && chattr -i '" + where + "/" + name + "'";
      if (fixture.place == Place::Here) undo += " && chmod 755 '" + where + "' && chown 0 '" + where + "'";
      undo += " && find '" + where + "' -mindepth 1 -delete";
      ASSERT_EQ(std::system(undo.c_str()), 0) << undo;
    }
  }
}

}  // namespace
}  // namespace e2e
