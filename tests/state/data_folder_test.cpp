// The data folder taken away, or unwritable, under a running game.
#include <functional>

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/assets/files.h"
#include "services/local_route.h"
#include "services/protocol.h"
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

// The services of a game without a server, as it keeps them in its data folder.
struct DeviceServices {
  explicit DeviceServices(const fs::path& folder)
      : route(folder / "solvaneservices", services::localServiceOptions(true)) {}

  int post(std::string_view words) {
    return route
        .ask({Server::community,
              std::string(protocol::postChat),
              {{"namex", "Kai"},
               {"chatx", std::string(words)},
               {"unitx", "62"},
               {"skintonex", "3"},
               {"levelnum", "12"},
               {"stickerx", "1"},
               {"accountx", "123456789"},
               {"channelx", "1"},
               {"namecolor", "2"},
               {"chatcolor", "3"},
               {"bubblecolor", "4"}}})
        .status;
  }

  // The channel's lines, newest first, or why there are none.
  std::string lines() {
    const WebReply reply =
        route.ask({Server::community, std::string(protocol::fetchChat), {{"systemCall", "1"}, {"channelCall", "1"}}});
    if (!reply.succeeded()) return "status " + std::to_string(reply.status);
    std::string said;
    const Form form = decodeForm(reply.body).value_or(Form{});
    for (int row = 0; const std::string* words = findIn(form, "chatx" + std::to_string(row)); ++row)
      said += (row == 0 ? "" : " ") + *words;
    return said;
  }

  int transfer(int64_t gold) {
    Form record;
    for (const std::string& field : protocol::accountFields()) {
      std::string value = field == "c7" ? "-1" : "1";
      if (field == "accountx") value = "555000111";
      if (field == "passx") value = "sea shell";
      if (field == "namex") value = "Mira";
      if (field == "gold") value = std::to_string(gold);
      record.emplace_back(field, value);
    }
    return route.ask({Server::account, std::string(protocol::registerAccount), record}).status;
  }

  // The gold of the game restored, or the reply.
  std::string restored() {
    const WebReply reply =
        route.ask({Server::account,
                   std::string(protocol::logIn),
                   {{"systemCall", "checkLogin"}, {"accountx", "555000111"}, {"passx", "sea shell"}}});
    const Form form = decodeForm(reply.body).value_or(Form{});
    const std::string* gold = findIn(form, "xgold");
    return gold ? *gold : fmt::format("status {}: {}", reply.status, reply.body);
  }

  services::LocalServices route;
};

TEST(DataFolder, TheServicesOnThisDeviceKeepWhatIsPostedOnceTheFolderIsBack) {
  for (const bool madeAgain : {true, false}) {
    const drive::TemporaryFolder top;
    const fs::path folder = top.path() / "solvane";
    fs::create_directory(folder);
    std::string key;
    {
      DeviceServices device(folder);
      ASSERT_EQ(device.post("before"), 200);
      ASSERT_EQ(device.transfer(250), 200);
      key = readFile(folder / "solvaneservices.key");
      fs::remove_all(folder);
      if (madeAgain) fs::create_directory(folder);
      EXPECT_EQ(device.post("after"), 200) << madeAgain;
      EXPECT_EQ(device.lines(), "after before") << madeAgain;
    }
    DeviceServices next(folder);
    EXPECT_EQ(next.lines(), "after before") << madeAgain;
    // The game transferred before the folder went is still found, by the key that it was tagged with, and is as
    // private as it was.
    EXPECT_EQ(next.restored(), "250") << madeAgain;
    EXPECT_EQ(readFile(folder / "solvaneservices.key"), key) << madeAgain;
    EXPECT_EQ(fs::status(folder / "solvaneservices").permissions(), fs::perms::owner_read | fs::perms::owner_write);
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

// Runs `body` in a process of its own, with the folder made read-only there; the mount goes with the process. The
// body fails by throwing, and may make the folder writable again through the mount that it is handed. False where no
// such mount can be made.
bool inReadOnlyFolder(const fs::path& folder, const std::string& label,
                      const std::function<void(const ReadOnly&)>& body) {
  constexpr int skipped = 77;
  const pid_t child = fork();
  if (child == 0) {
    const ReadOnly readOnly(folder);
    if (!readOnly.usable()) _exit(skipped);
    readOnly.set(true);
    try {
      body(readOnly);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "%s (%s)\n", error.what(), label.c_str());
      _exit(1);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == skipped) return false;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << label;
  return true;
}

void failIf(bool wrong, const std::string& what) {
  if (wrong) throw std::runtime_error(what);
}

// The game in a folder that cannot be written to at its start plays on, and shows that it cannot be saved, until it
// can.
TEST(DataFolder, AGameStartedInAReadOnlyFolderPlaysOnAndSavesOnceItCan) {
  for (const bool played : {true, false}) {
    drive::TemporaryFolder folder;
    if (played) {
      drive::Player before(realAssets(), {.dataFolder = folder.path()});
      drive::LazyScreen screen;
      for (const char* line : {"skipintro", "set gold 1234", "set savegame 2", "wait 1"})
        drive::runCommand(before, screen, drive::wordsOf(line));
    }
    const bool ran = inReadOnlyFolder(folder.path(), played ? "played" : "new", [&](const ReadOnly& readOnly) {
      const auto before = filesIn(folder.path());
      drive::Player player(realAssets(), {.dataFolder = folder.path()});
      drive::LazyScreen screen;
      const auto drive = [&](std::string_view script) {
        for (std::string_view line : split(script, '\n')) drive::runCommand(player, screen, drive::wordsOf(line));
      };
      drive(played ? "wait 60\nexpect gold == 1234\njump home\nwait 2" : "skipintro");
      drive("set gold 99\nset savegame 2\nwait 1\nexpect savenotice:frame == 3");
      failIf(filesIn(folder.path()) != before, "a file changed in the read-only folder");
      readOnly.set(false);
      drive("set savegame 2\nwait 1\nexpect savenotice:frame == 1");
      player.restart();
      drive("wait 60\nexpect gold == 99");
      failIf(!fs::exists(folder.path() / "lock") || !fs::exists(folder.path() / "solvanekey"), "unclaimed");
    });
    if (!ran) GTEST_SKIP() << "no read-only mount can be made here";
  }
}

// The services on this device in a folder that cannot be written to at the start fail, and so keep the game from
// nothing, until it can be written to; what is posted then is kept.
TEST(DataFolder, TheServicesOnThisDeviceInAReadOnlyFolderFailUntilItCanBeWritten) {
  for (const bool postedBefore : {true, false}) {
    const drive::TemporaryFolder folder;
    if (postedBefore) {
      ASSERT_EQ(DeviceServices(folder.path()).post("before"), 200);
    }
    const std::string label = postedBefore ? "posted before" : "new";
    const bool ran = inReadOnlyFolder(folder.path(), label, [&](const ReadOnly& readOnly) {
      const auto before = filesIn(folder.path());
      std::optional<DeviceServices> device(folder.path());
      failIf(device->post("unkept") == 200, "posted into a read-only folder");
      failIf(filesIn(folder.path()) != before, "a file changed in the read-only folder");
      readOnly.set(false);
      failIf(device->post("after") != 200, "not posted once writable");
      device.emplace(folder.path());
      const std::string kept = device->lines();
      failIf(kept != (postedBefore ? "after before" : "after"), "kept \"" + kept + "\"");
    });
    if (!ran) GTEST_SKIP() << "no read-only mount can be made here";
  }
}

}  // namespace
}  // namespace solvane
