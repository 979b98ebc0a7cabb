// The data folder taken away, or unwritable, under a running game.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/assets/files.h"
#include "support/real_game.h"

namespace solvane {
namespace {

namespace fs = std::filesystem;

// Every file of the folder and what it holds.
std::map<std::string, std::string> filesIn(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    files[entry.path().filename().string()] = readFile(entry.path());
  }
  return files;
}

TEST_F(RealGame, AFolderPulledAwayIsSavedInAgainAtTheNextSave) {
  for (const bool madeAgain : {true, false}) {
    player.wipe();
    drive("skipintro\nset gold 1234\nset savegame 2\nwait 1");
    rec().passx = "open sesame";
    drive("set savegame 2\nwait 1");
    fs::remove_all(player.folder());
    if (madeAgain) fs::create_directory(player.folder());

    drive("set gold 4321\nset savegame 2\nwait 1\nexpect savenotice:frame == 1\nexpect @stored.gold == 4321");
    // The folder made anew is claimed again, so no second game can start in it.
    EXPECT_THROW(DataFolder{player.folder()}, std::runtime_error) << madeAgain;
    testing::internal::CaptureStderr();
    player.restart();
    drive("wait 60");
    const std::string said = testing::internal::GetCapturedStderr();
    for (const char* file : {"solvanesave ", "solvanekey"}) EXPECT_EQ(said.find(file), std::string::npos) << said;
    EXPECT_EQ(rec().gold, 4321) << madeAgain;
    EXPECT_EQ(rec().passx, "open sesame") << madeAgain;
  }
}

// The folder is made read-only in a mount of its own, which holds for the owner of every file as well; the test is
// skipped where no such mount can be made.
class ReadOnly {
public:
  explicit ReadOnly(const fs::path& folder) : folder_(folder) {
    if (geteuid() != 0) return;
    mounted_ = unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0;
  }

  bool usable() const { return geteuid() != 0 || mounted_; }

  void set(bool readOnly) const {
    if (geteuid() != 0) {
      fs::permissions(folder_, readOnly ? fs::perms::owner_read | fs::perms::owner_exec : fs::perms::owner_all);
      return;
    }
    const unsigned long flags = MS_REMOUNT | MS_BIND | (readOnly ? MS_RDONLY : 0);
    mount(nullptr, folder_.c_str(), nullptr, flags, nullptr);
  }

private:
  fs::path folder_;
  bool mounted_ = false;
};

// The game in a folder that cannot be written to at its start plays on, and shows that it cannot be saved, until it
// can. Played in a process of its own, which the mount goes with.
TEST(DataFolder, AGameStartedInAReadOnlyFolderPlaysOnAndSavesOnceItCan) {
  constexpr int skipped = 77;
  for (const bool played : {true, false}) {
    drive::TemporaryFolder folder;
    if (played) {
      drive::Player before(realAssets(), {.dataFolder = folder.path()});
      drive::LazyScreen screen;
      for (const char* line : {"skipintro", "set gold 1234", "set savegame 2", "wait 1"})
        drive::runCommand(before, screen, drive::wordsOf(line));
    }
    const pid_t child = fork();
    if (child == 0) {
      const ReadOnly readOnly(folder.path());
      if (!readOnly.usable()) _exit(skipped);
      readOnly.set(true);
      const auto before = filesIn(folder.path());
      const auto failed = [&](std::string_view what) {
        std::fprintf(stderr, "%s (%s)\n", std::string(what).c_str(), played ? "played" : "new");
        _exit(1);
      };
      try {
        drive::Player player(realAssets(), {.dataFolder = folder.path()});
        drive::LazyScreen screen;
        const auto drive = [&](std::string_view script) {
          for (std::string_view line : split(script, '\n')) drive::runCommand(player, screen, drive::wordsOf(line));
        };
        drive(played ? "wait 60\nexpect gold == 1234\njump home\nwait 2" : "skipintro");
        drive("set gold 99\nset savegame 2\nwait 1\nexpect savenotice:frame == 3");
        if (filesIn(folder.path()) != before) failed("a file changed in the read-only folder");
        readOnly.set(false);
        drive("set savegame 2\nwait 1\nexpect savenotice:frame == 1");
        player.restart();
        drive("wait 60\nexpect gold == 99");
        if (!fs::exists(folder.path() / "lock") || !fs::exists(folder.path() / "solvanekey")) failed("unclaimed");
      } catch (const std::exception& error) {
        failed(error.what());
      }
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == skipped) GTEST_SKIP() << "no read-only mount can be made here";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << played;
  }
}

}  // namespace
}  // namespace solvane
