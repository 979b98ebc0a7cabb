#include "platform/storage/store.h"

#include <csignal>
#include <fstream>
#include <functional>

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

TEST_F(Storage, AMissingFileBesideAGoodCopyLoadsTheCopyAndKeepsIt) {
  save(7);
  const std::string good = readFile(file.string() + ".good");
  fs::remove(file);
  EXPECT_EQ(Store(file).get("gold"), Value(7));
  EXPECT_EQ(readFile(file.string() + ".good"), good);
  EXPECT_EQ(Store(file).onDisk().at("gold"), Value(7));
}

TEST_F(Storage, AFailedFlushKeepsTheOldSaveAndTriesAgain) {
  save(1);
  Store store(file);
  store.set("gold", 2);
  rlimit usual{};
  getrlimit(RLIMIT_FSIZE, &usual);
  const rlimit diskFull{16, usual.rlim_max};
  std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &diskFull);
  const bool flushed = store.flush();
  const fs::path other = folder.path() / "other";
  EXPECT_THROW(writeFileSafely(other, std::string(4096, 'x')), std::system_error);
  setrlimit(RLIMIT_FSIZE, &usual);

  EXPECT_FALSE(flushed);
  EXPECT_EQ(store.trouble(), Store::Trouble::diskFull);
  EXPECT_FALSE(fs::exists(other.string() + ".new"));
  EXPECT_EQ(store.onDisk().at("gold"), Value(1));
  EXPECT_TRUE(store.flush());
  EXPECT_EQ(store.trouble(), Store::Trouble::none);
  EXPECT_EQ(store.onDisk().at("gold"), Value(2));

  // Where its journal cannot be made, nothing can be written, whoever the player is.
  fs::create_directory(file.string() + "-journal");
  store.set("gold", 3);
  EXPECT_FALSE(store.flush());
  EXPECT_EQ(store.trouble(), Store::Trouble::cannotWrite);
  fs::remove(file.string() + "-journal");
  EXPECT_TRUE(store.flush());
  EXPECT_EQ(store.onDisk().at("gold"), Value(3));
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
