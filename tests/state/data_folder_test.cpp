// The data folder taken away, or unwritable, under a running game.
#include <atomic>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include <fcntl.h>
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
  explicit DeviceServices(const fs::path& folder, services::Options options = services::localServiceOptions(true))
      : route(folder / "solvaneservices", std::move(options)) {}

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
      // The disk holds all that was answered, as a game that stopped dead would leave it.
      const fs::path left = top.path() / "left";
      fs::create_directory(left);
      for (const char* file : {"solvaneservices", "solvaneservices-wal", "solvaneservices.key"}) {
        fs::copy(folder / file, left / file);
      }
      EXPECT_EQ(DeviceServices(left).lines(), "after before") << madeAgain;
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

// A transfer that is being answered as the folder goes is answered before the services are copied into the folder
// made again, and so is in their copy; nothing is answered by the services that they were until it is.
TEST(DataFolder, ATransferAnsweredAsTheFolderGoesIsKeptInTheServicesCopy) {
  const drive::TemporaryFolder top;
  const fs::path folder = top.path() / "solvane";
  fs::create_directory(folder);
  std::promise<void> hashing, goOn;
  const std::shared_future<void> going = goOn.get_future().share();
  std::atomic<bool> first = true;
  services::Options options = services::localServiceOptions(true);
  options.hashing = [&](std::string_view, const std::function<void()>& work) {
    if (first.exchange(false)) {
      hashing.set_value();
      going.wait();
    }
    work();
    return true;
  };
  DeviceServices device(folder, options);
  ASSERT_EQ(device.post("before"), 200);
  auto transfer = std::async(std::launch::async, [&] { return device.transfer(250); });
  hashing.get_future().wait();
  fs::remove_all(folder);
  fs::create_directory(folder);
  auto post = std::async(std::launch::async, [&] { return device.post("after"); });
  EXPECT_EQ(post.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  goOn.set_value();
  EXPECT_EQ(transfer.get(), 200);
  EXPECT_EQ(post.get(), 200);
  EXPECT_EQ(device.restored(), "250");
  DeviceServices next(folder);
  EXPECT_EQ(next.restored(), "250");
  EXPECT_EQ(next.lines(), "after before");
}

// Requests from several threads while the folder is taken away and made again, over and over, even as the services
// copy themselves into it or open on their copy: none that was answered is lost.
TEST(DataFolder, NothingAnsweredByTheServicesOnThisDeviceIsLostWhileTheFolderComesAndGoes) {
  const drive::TemporaryFolder top;
  const fs::path folder = top.path() / "solvane";
  fs::create_directory(folder);
  DeviceServices device(folder);
  std::mutex lock;
  std::vector<std::string> answered;
  // Fewer lines in all than a reply holds, so that each one answered can be looked for.
  constexpr int threads = 6, lines = 15;
  static_assert(threads * lines + 1 <= protocol::chatRows);
  std::vector<std::thread> posting;
  posting.reserve(threads);
  for (int thread = 0; thread < threads; ++thread) {
    posting.emplace_back([&, thread] {
      for (int line = 0; line < lines; ++line) {
        const std::string words = fmt::format("t{}l{}", thread, line);
        if (device.post(words) != 200) continue;
        const std::lock_guard guard(lock);
        answered.push_back(words);
      }
    });
  }
  for (int time = 0; time < 20; ++time) {
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    fs::create_directory(folder, ignored);
  }
  for (std::thread& thread : posting) thread.join();
  ASSERT_EQ(device.post("last"), 200);  // into the folder as it stands at the end
  const std::string kept = " " + DeviceServices(folder).lines() + " ";
  EXPECT_GT(answered.size(), 0);
  for (const std::string& words : answered) EXPECT_NE(kept.find(" " + words + " "), std::string::npos) << words;
}

// What is set aside for a file of the services on this device: the names beside it that begin with its own.
std::vector<std::string> setAsideFor(const fs::path& file) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(file.parent_path())) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(file.filename().string() + ".damaged")) names.push_back(name);
  }
  return names;
}

// Whatever stands where a file of the services on this device should be, and is not that file, is set aside whole
// and once, never deleted, and they go on: in a new file at their first use, or after a restart once theirs has
// gone, and with all that they held when it took the place of their file as they ran, or stood in the folder made
// again.
TEST(DataFolder, WhatStandsInThePlaceOfAFileOfTheServicesOnThisDeviceIsSetAsideOnce) {
  struct Thing {
    std::string what;
    std::function<void(const fs::path&)> put;
    std::function<bool(const fs::path&)> keptAt;
    bool plain = false;  // a file, which may have been made by something of theirs
  };
  const std::vector<Thing> things{
      {"a folder with a file in it",
       [](const fs::path& at) {
         fs::create_directory(at);
         std::ofstream(at / "inside") << "kept";
       },
       [](const fs::path& aside) { return fs::is_directory(aside) && readFile(aside / "inside") == "kept"; }},
      {"a link to a file elsewhere",
       [](const fs::path& at) {
         std::ofstream(at.parent_path().parent_path() / "elsewhere") << "theirs";
         fs::create_symlink(at.parent_path().parent_path() / "elsewhere", at);
       },
       [](const fs::path& aside) { return fs::is_symlink(aside) && readFile(aside) == "theirs"; }},
      {"a spoilt file", [](const fs::path& at) { std::ofstream(at) << std::string(5000, 'x'); },
       [](const fs::path& aside) { return readFile(aside) == std::string(5000, 'x'); }, true},
  };
  enum When { firstUse, afterARestart, inTheFolderMadeAgain, inItsPlaceAsTheyRun };
  for (const std::string target :
       {"solvaneservices", "solvaneservices.key", "solvaneservices-wal", "solvaneservices-shm"}) {
    for (const Thing& thing : things) {
      // A file beside the database that is not what SQLite would make there is its to mend.
      const bool beside = target.find('-') != std::string::npos;
      if (thing.plain && beside) continue;
      for (const When when : {firstUse, afterARestart, inTheFolderMadeAgain, inItsPlaceAsTheyRun}) {
        // And one that it holds open is its own until it lets go of it.
        if (beside && when == inItsPlaceAsTheyRun) continue;
        const std::string label = fmt::format("{} in place of {}, moment {}", thing.what, target, int(when));
        const drive::TemporaryFolder top;
        const fs::path folder = top.path() / "solvane", file = folder / target;
        fs::create_directory(folder);
        std::optional<DeviceServices> device;
        std::string key;
        if (when != firstUse) {
          device.emplace(folder);
          ASSERT_EQ(device->post("before"), 200) << label;
          ASSERT_EQ(device->transfer(250), 200) << label;
          key = readFile(folder / "solvaneservices.key");
        }
        if (when == afterARestart) device.reset();
        if (when == inTheFolderMadeAgain) {
          fs::remove_all(folder);
          fs::create_directory(folder);
        }
        fs::remove(file);
        thing.put(file);
        if (!device) device.emplace(folder);
        // Nothing held before is lost but a file of the services that was taken away while they were not running.
        const bool kept = when != firstUse && !(when == afterARestart && target == "solvaneservices");
        for (int restarted = 0; restarted < 2; ++restarted) {
          EXPECT_EQ(device->post(restarted ? "again" : "after"), 200) << label;
          EXPECT_EQ(device->lines(), fmt::format("{}after{}", restarted ? "again " : "", kept ? " before" : ""))
              << label;
          EXPECT_EQ(device->restored(), kept ? "250" : "status 200: systemResult=3") << label;
          device.emplace(folder);
        }
        const std::vector<std::string> aside = setAsideFor(file);
        ASSERT_EQ(aside.size(), 1) << label;
        EXPECT_TRUE(thing.keptAt(folder / aside[0])) << label;
        // A key that is theirs is written in the place of anything but a file; a file that stands there is taken to
        // be a key until it is read.
        if (when == inTheFolderMadeAgain && !(thing.plain && target == "solvaneservices.key")) {
          EXPECT_EQ(readFile(folder / "solvaneservices.key"), key) << label;
        }
      }
    }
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

// Runs `body` in a process of its own, so that the mounts that it makes go with the process. The body fails by
// throwing, and returns false where it cannot make them. False if it could not.
bool inAProcessOfItsOwn(const std::string& label, const std::function<bool()>& body) {
  constexpr int skipped = 77;
  const pid_t child = fork();
  if (child == 0) {
    try {
      _exit(body() ? 0 : skipped);
    } catch (const std::exception& error) {
      std::fprintf(stderr, "%s (%s)\n", error.what(), label.c_str());
      _exit(1);
    }
  }
  int status = 0;
  waitpid(child, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == skipped) return false;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << label;
  return true;
}

// Runs `body` with the folder made read-only; it may make the folder writable again through the mount that it is
// handed. False where no such mount can be made.
bool inReadOnlyFolder(const fs::path& folder, const std::string& label,
                      const std::function<void(const ReadOnly&)>& body) {
  return inAProcessOfItsOwn(label, [&] {
    const ReadOnly readOnly(folder);
    if (!readOnly.usable()) return false;
    readOnly.set(true);
    body(readOnly);
    return true;
  });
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

// Whether the file holds a database with all its pages, as its header counts them.
bool wholeDatabase(std::string_view contents) {
  using namespace std::string_view_literals;
  constexpr std::string_view header = "SQLite format 3\0"sv;
  if (contents.size() < 100 || !contents.starts_with(header)) return false;
  const auto byte = [&](std::size_t at) { return static_cast<uintmax_t>(static_cast<unsigned char>(contents[at])); };
  const uintmax_t pageSize = byte(16) << 8 | byte(17),
                  pages = byte(28) << 24 | byte(29) << 16 | byte(30) << 8 | byte(31);
  return (pageSize == 1 ? 65536 : pageSize) * pages == contents.size();
}

// A disk of a few megabytes of its own at the folder, in a mount of its own, to be filled. Only root can make one.
class SmallDisk {
public:
  explicit SmallDisk(const fs::path& folder)
      : folder_(folder),
        mounted_(geteuid() == 0 && unshare(CLONE_NEWNS) == 0 &&
                 mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                 mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=4m,mode=0700") == 0) {}

  bool usable() const { return mounted_; }

  // Fills the disk but for `room` bytes.
  void fill(uintmax_t room) const {
    const uintmax_t free = fs::space(folder_).available;
    if (free <= room) return;
    const int file = open((folder_ / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const int failed = posix_fallocate(file, 0, static_cast<off_t>(free - room));
    close(file);
    failIf(failed != 0, "the disk cannot be filled");
  }

  void makeRoom() const { fs::remove(folder_ / "filler"); }

private:
  fs::path folder_;
  bool mounted_ = false;
};

// The folder of the services on this device taken away and made again on a disk that is full, or nearly: whatever
// cannot be written then, the game transferred before is restored once there is room, and so is all else that they
// held; and meanwhile no file cut short is left in the folder, nor anything of theirs set aside.
TEST(DataFolder, TheServicesOnThisDeviceKeepWhatTheyHoldWhenTheirFolderComesBackOnAFullDisk) {
  // What their copy takes on the disk, to find the room in which it, and then each of their files, can no longer be
  // written.
  uintmax_t held = 0;
  {
    const drive::TemporaryFolder top;
    const fs::path folder = top.path() / "solvane";
    fs::create_directory(folder);
    DeviceServices device(folder);
    ASSERT_EQ(device.post("before"), 200);
    ASSERT_EQ(device.transfer(250), 200);
    fs::remove_all(folder);
    fs::create_directory(folder);
    ASSERT_EQ(device.post("copied"), 200);
    held = fs::file_size(folder / "solvaneservices");
  }
  std::vector<uintmax_t> rooms{0, 4 << 10, 16 << 10, 1 << 20};
  for (uintmax_t room = held - std::min<uintmax_t>(held, 32 << 10); room < held + (64 << 10); room += 4 << 10)
    rooms.push_back(room);
  for (const uintmax_t room : rooms) {
    const drive::TemporaryFolder top;
    const fs::path folder = top.path() / "solvane";
    const std::string label = fmt::format("{} bytes of room", room);
    const bool ran = inAProcessOfItsOwn(label, [&] {
      const SmallDisk disk(top.path());
      if (!disk.usable()) return false;
      fs::create_directory(folder);
      std::optional<DeviceServices> device(folder);
      failIf(device->post("before") != 200 || device->transfer(250) != 200, "not kept at first");
      fs::remove_all(folder);
      fs::create_directory(folder);
      disk.fill(room);
      // Asked twice, the second time after a copy of theirs, or more, may already have been made.
      std::string posted;
      for (const char* words : {"while full", "still full"}) {
        if (device->post(words) == 200) posted.insert(0, fmt::format("{} ", words));
      }
      for (const auto& [name, contents] : filesIn(folder)) {
        failIf(name == "solvaneservices" ? !wholeDatabase(contents) : name == "solvaneservices.new", "left " + name);
      }
      disk.makeRoom();
      const std::string gold = device->restored();
      failIf(gold != "250", "restored \"" + gold + "\" once there was room");
      failIf(device->post("after") != 200, "not posted once there was room");
      device.emplace(folder);
      const std::string expected = "after " + posted + "before";
      failIf(device->lines() != expected, "kept \"" + device->lines() + "\" after a restart");
      failIf(device->restored() != "250", "restored \"" + device->restored() + "\" after a restart");
      failIf(!setAsideFor(folder / "solvaneservices").empty(), "set aside a copy of theirs");
      return true;
    });
    if (!ran) GTEST_SKIP() << "no disk of its own can be made here";
  }
}

}  // namespace
}  // namespace solvane
