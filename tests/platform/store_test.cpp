#include "platform/storage/store.h"

#include <csignal>
#include <fstream>
#include <functional>
#include <optional>

#include <gtest/gtest.h>
#include <sys/resource.h>

#include "drive/temporary_folder.h"
#include "platform/assets/files.h"
#include "platform/storage/data_folder.h"
#include "platform/storage/secrets.h"

namespace solvane {
namespace {

namespace fs = std::filesystem;

class Storage : public testing::Test {
protected:
  void save(int64_t gold) {
    Store store(file);
    store.set("gold", gold);
    store.flush();
  }

  drive::TemporaryFolder folder;
  const fs::path file = folder.path() / "save";
};

TEST_F(Storage, KeepsWhatWasFlushedAndOnlyThat) {
  const Store::Contents kept{
      {"whole", INT64_MIN}, {"real", 2.5}, {"text", std::string("it's\0 海", 9)}, {"digits", "12"}};
  {
    Store store(file);
    store.set("dropped", 1);
    store.flush();
    for (const auto& [key, value] : kept) store.set(key, value);
    store.set("dropped", {});
    store.flush();
    store.set("unflushed", 1);
    EXPECT_EQ(store.get("unflushed"), Value(1));
  }
  EXPECT_EQ(Store(file).onDisk(), kept);
}

TEST_F(Storage, SetsADamagedFileAsideAndLoadsTheGoodCopy) {
  const std::function<void()> injuries[] = {
      [&] { fs::resize_file(file, 0); }, [&] { fs::resize_file(file, fs::file_size(file) / 2); },
      [&] { fs::resize_file(file, fs::file_size(file) - 3); },
      [&] { std::ofstream(file) << "Not a store at all, though long enough to look like the header of one."; }};
  int64_t count = 0;
  for (const auto& injure : injuries) {
    save(++count);
    injure();
    const std::string damaged = readFile(file);
    EXPECT_EQ(Store(file).get("gold"), Value(count));
    EXPECT_EQ(readFile(file.string() + ".damaged-" + std::to_string(count)), damaged);
  }

  // The newest few are kept.
  for (int number = 1; number <= count; ++number) {
    EXPECT_EQ(fs::exists(file.string() + ".damaged-" + std::to_string(number)), number > count - 3) << number;
  }

  std::ofstream(file) << "both";
  std::ofstream(file.string() + ".good") << "of them";
  EXPECT_EQ(Store(file).get("gold"), Value());
}

// A folder where the file, its journal or its good copy should be is moved aside whole, once, and the game goes on
// from the file, or from the good copy in place of the file. It pushes none of the damaged copies out, and counts as
// none of them.
TEST_F(Storage, AFolderInPlaceOfAFileOfTheStoreIsSetAsideOnceAtStart) {
  for (const std::string suffix : {"-journal", ".good", ""}) {
    SCOPED_TRACE(suffix);
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.path())) fs::remove_all(entry);
    const std::string place = file.string() + suffix;
    const auto aside = [&](int number) { return fs::path(place + ".damaged-" + std::to_string(number)); };
    save(1111);
    for (int number = 1; number <= 3; ++number) std::ofstream(aside(number)) << number;
    fs::remove(place);
    fs::create_directories(fs::path(place) / "inside");
    {
      Store store(file);
      EXPECT_EQ(store.get("gold"), Value(1111));
      store.set("gold", 2);
      EXPECT_TRUE(store.flush());
    }
    EXPECT_TRUE(fs::is_directory(aside(4) / "inside"));
    EXPECT_EQ(Store(file).get("gold"), Value(2));
    EXPECT_TRUE(fs::is_regular_file(file.string() + ".good"));
    for (int number = 1; number <= 3; ++number) EXPECT_EQ(readFile(aside(number)), std::to_string(number));
    EXPECT_FALSE(fs::exists(aside(5)));
  }
  // A damaged copy set aside after it lets go of the oldest copy alone.
  std::ofstream(file) << "spoilt";
  EXPECT_EQ(Store(file).get("gold"), Value(2));
  EXPECT_EQ(readFile(file.string() + ".damaged-5"), "spoilt");
  EXPECT_FALSE(fs::exists(file.string() + ".damaged-1"));
  for (int number = 2; number <= 3; ++number)
    EXPECT_TRUE(fs::exists(file.string() + ".damaged-" + std::to_string(number)));
  EXPECT_TRUE(fs::is_directory(file.string() + ".damaged-4"));
}

TEST_F(Storage, AMissingFileBesideAGoodCopyLoadsTheCopyAndKeepsIt) {
  save(7);
  const std::string good = readFile(file.string() + ".good");
  fs::remove(file);
  EXPECT_EQ(Store(file).get("gold"), Value(7));
  EXPECT_EQ(readFile(file.string() + ".good"), good);
  EXPECT_EQ(Store(file).onDisk().at("gold"), Value(7));
}

// Gold 1111 from an earlier run, 5555 and the squad flushed in this one, the file spoilt under the store, then 7777:
// that flush writes all that the store holds into a new file, or into what stands there if it is a sound store, and
// the game is told of no trouble. What was spoilt is set aside once, whole.
TEST_F(Storage, AFileSpoiltWhileTheGameRunsIsWrittenAnewWithAllThatTheStoreHolds) {
  const std::string notAStore(5000, '?');
  const fs::path earlier = folder.path() / "earlier";
  struct Case {
    const char* how;
    std::function<void()> spoil;
    const char* setAside;  // what is set aside, after the file's name
  };
  const Case cases[] = {
      {"overwritten in place", [&] { std::fstream(file, std::ios::in | std::ios::out) << notAStore; }, ""},
      {"replaced by another file",
       [&] {
         std::ofstream(folder.path() / "other") << notAStore;
         fs::rename(folder.path() / "other", file);
       },
       ""},
      {"emptied", [&] { fs::resize_file(file, 0); }, ""},
      {"an older save copied over it", [&] { fs::copy_file(earlier, file, fs::copy_options::overwrite_existing); },
       nullptr},
      {"deleted", [&] { fs::remove(file); }, nullptr},
      {"replaced by a folder",
       [&] {
         fs::remove(file);
         fs::create_directories(file / "inside");
       },
       ""},
      {"a folder in place of its journal", [&] { fs::create_directories(file.string() + "-journal/inside"); },
       "-journal"},
      {"deleted, with a folder where its draft goes",
       [&] {
         fs::remove(file);
         fs::create_directories(file.string() + ".new/inside");
       },
       ".new"},
  };
  const Store::Contents last{{"gold", 7777}, {"squad", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    for (const fs::directory_entry& entry : fs::directory_iterator(folder.path())) fs::remove_all(entry);
    save(1111);
    fs::copy_file(file, earlier);
    {
      Store store(file);
      store.set("gold", 5555);
      store.set("squad", 3);
      ASSERT_TRUE(store.flush());
      c.spoil();
      const std::string spoilt = fs::is_regular_file(file) ? readFile(file) : "";
      store.set("gold", 7777);
      testing::internal::CaptureStderr();
      EXPECT_TRUE(store.flush());
      const std::string said = testing::internal::GetCapturedStderr();
      EXPECT_EQ(store.trouble(), Store::Trouble::none);
      EXPECT_EQ(said.find("could not be saved"), std::string::npos) << said;
      // On the disk already, should the game be killed before it closes the store.
      EXPECT_EQ(store.onDisk(), last);

      const std::string kept = file.string() + (c.setAside ? c.setAside : "") + ".damaged-";
      EXPECT_EQ(fs::exists(kept + "1"), c.setAside != nullptr);
      if (fs::is_directory(kept + "1")) {
        EXPECT_TRUE(fs::is_directory(kept + "1/inside"));
      } else if (c.setAside) {
        EXPECT_EQ(readFile(kept + "1"), spoilt);
      }
      store.set("squad", 4);
      EXPECT_TRUE(store.flush());
      EXPECT_FALSE(fs::exists(kept + "2"));
    }
    EXPECT_EQ(Store(file).held(), (Store::Contents{{"gold", 7777}, {"squad", 4}}));
  }
}

// Runs `body` with no file to grow beyond `bytes`, as on a disk that is nearly full.
void onAFullDisk(rlim_t bytes, const std::function<void()>& body) {
  rlimit usual{};
  getrlimit(RLIMIT_FSIZE, &usual);
  const rlimit diskFull{bytes, usual.rlim_max};
  std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &diskFull);
  body();
  setrlimit(RLIMIT_FSIZE, &usual);
}

TEST_F(Storage, AFailedFlushKeepsTheOldSaveAndTriesAgain) {
  save(1);
  Store store(file);
  store.set("gold", 2);
  bool flushed = true;
  const fs::path other = folder.path() / "other";
  onAFullDisk(16, [&] {
    flushed = store.flush();
    EXPECT_THROW(writeFileSafely(other, std::string(4096, 'x')), std::system_error);
  });

  EXPECT_FALSE(flushed);
  EXPECT_EQ(store.trouble(), Store::Trouble::diskFull);
  EXPECT_FALSE(fs::exists(other.string() + ".new"));
  EXPECT_EQ(store.onDisk().at("gold"), Value(1));
  EXPECT_TRUE(store.flush());
  EXPECT_EQ(store.trouble(), Store::Trouble::none);
  EXPECT_EQ(store.onDisk().at("gold"), Value(2));
}

// A damaged file that is set aside, but whose replacement finds no room, is set aside once: the first flush with room
// makes the file anew. So it goes at the start, and while the game runs.
TEST_F(Storage, ADamagedFileWithNoRoomForItsReplacementIsSetAsideOnce) {
  save(1);
  std::ofstream(file) << "spoilt";
  std::optional<Store> store;
  onAFullDisk(16, [&] { store.emplace(file); });
  EXPECT_EQ(store->get("gold"), Value(1));
  store->set("gold", 2);
  EXPECT_TRUE(store->flush());

  std::ofstream(file) << "spoilt again";
  store->set("gold", 3);
  onAFullDisk(16, [&] { EXPECT_FALSE(store->flush()); });
  EXPECT_EQ(store->trouble(), Store::Trouble::diskFull);
  EXPECT_TRUE(store->flush());
  store.reset();
  EXPECT_EQ(Store(file).get("gold"), Value(3));
  EXPECT_EQ(readFile(file.string() + ".damaged-1"), "spoilt");
  EXPECT_EQ(readFile(file.string() + ".damaged-2"), "spoilt again");
  EXPECT_FALSE(fs::exists(file.string() + ".damaged-3"));
}

TEST_F(Storage, ASecretIsSealedWithAKeyForTheUserAlone) {
  const fs::path key = folder.path() / "key";
  Store store(file);
  Secrets(store, key).set("passx", "open sesame");
  store.flush();
  EXPECT_EQ(readFile(file).find("sesame"), std::string::npos);
  EXPECT_EQ(fs::status(key).permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Secrets(store, key).get("passx"), "open sesame");
  EXPECT_EQ(Secrets(store, folder.path() / "another key").get("passx"), std::nullopt);
}

// A key set aside makes way for a new one at once, unless something that it sealed is kept: then only once the new
// key seals something, so that the old one may be put back in its place.
TEST_F(Storage, AKeyThatCannotBeUsedIsSetAsideAndReplaced) {
  const fs::path key = folder.path() / "key";
  {
    Store empty(folder.path() / "empty");
    std::ofstream(key) << "short";
    const Secrets secrets(empty, key);
    EXPECT_EQ(readFile(key.string() + ".damaged-1"), "short");
    EXPECT_EQ(readFile(key).size(), 32);
  }
  Store store(file);
  Secrets(store, key).set("passx", "open sesame");
  store.flush();
  std::ofstream(key) << "short";
  Secrets secrets(store, key);
  EXPECT_EQ(secrets.get("passx"), std::nullopt);
  EXPECT_EQ(readFile(key.string() + ".damaged-2"), "short");
  store.set("gold", 1);
  EXPECT_TRUE(store.flush());
  EXPECT_FALSE(fs::exists(key));
  secrets.set("passx", "another");
  EXPECT_TRUE(store.flush());
  EXPECT_EQ(Secrets(store, key).get("passx"), "another");
}

TEST_F(Storage, AFolderServesOneGameAtATime) {
  {
    const DataFolder first(folder.path());
    EXPECT_THROW(DataFolder{folder.path()}, std::runtime_error);
  }
  EXPECT_NO_THROW(DataFolder{folder.path()});
}

}  // namespace
}  // namespace solvane
