#include "state/save.h"

#include <algorithm>
#include <csignal>
#include <functional>

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "drive/temporary_folder.h"
#include "platform/assets/files.h"
#include "platform/storage/data_folder.h"
#include "settings.h"

namespace solvane {
namespace {

// One run of the game, as far as saving goes.
struct Sitting {
  explicit Sitting(const std::filesystem::path& folder) : store(folder / "save"), secrets(store, folder / "key") {
    load();
  }

  void load() { file.load(random); }

  void save() {
    rec.firsttime = rec.savegame = yes;
    rec.tutorial = Tutorial::over;
    file.loopsave();
  }

  Record rec;
  Random random{1};
  Store store;
  Secrets secrets;
  SaveFile file{rec, store, secrets};
};

class Saves : public testing::Test {
protected:
  std::unique_ptr<Sitting> start() const { return std::make_unique<Sitting>(folder.path()); }

  drive::TemporaryFolder folder;
};

TEST(Record, FindsFieldsByExactNameThenByStemAndIndex) {
  Record rec;
  rec.xp = 1, rec.xpOf[7] = 2, rec.savegame2 = 3, rec.enemyhp2 = 4;
  for (const auto& [name, value] : {std::pair{"xp", 1}, {"xp7", 2}, {"savegame2", 3}, {"enemyhp2", 4}}) {
    EXPECT_EQ(findField(rec, name)->get(), Value(value)) << name;
  }
  for (const char* name : {"c151", "c07", "c-1", "c", "xpOf7", "unit0"}) EXPECT_FALSE(findField(rec, name)) << name;
  for (const char* name : {"c151", "unit0", "unit31"}) EXPECT_TRUE(outsideItsFamily(name)) << name;
  for (const char* name : {"c150", "c07", "c-1", "c", "gold", "gold7"}) EXPECT_FALSE(outsideItsFamily(name)) << name;

  rec.c[151] = 9;
  EXPECT_EQ(rec.c[151], 0);
  EXPECT_FALSE(rec.owns(151));
}

TEST_F(Saves, EverySavedFieldComesBack) {
  auto run = start();
  std::vector<std::pair<std::string, Value>> written;
  for (Layer layer : {Layer::device, Layer::account, Layer::chat, Layer::looks}) {
    for (const Field& field : fieldsOf(run->rec, layer)) {
      if (!field.set(-1000 - std::ssize(written))) field.set("text of " + field.name());
      written.emplace_back(field.name(), Value());
    }
  }
  EXPECT_EQ(fieldsOf(run->rec, Layer::account).size(), 514);
  EXPECT_EQ(written.size(), 520 + 300);
  run->rec.chatsave = run->rec.premium = yes;
  requestLookSave(run->rec);
  run->save();
  for (auto& [name, value] : written) value = findField(run->rec, name)->get();
  EXPECT_EQ(run->store.get("passx"), Value());

  run.reset();
  run = start();
  for (const auto& [name, value] : written) EXPECT_EQ(findField(run->rec, name)->get(), value) << name;
}

TEST_F(Saves, GuardsDecideWhichGroupsAreRead) {
  struct Case {
    Whole firsttime, o9, chatsave, gold, outfit, channel;
  };
  const auto run = start();
  for (const Case c :
       {Case{2, 2, 2, 50, 160, 4}, Case{2, 1, 2, 50, 1, 4}, Case{2, 2, 3, 50, 160, 1}, Case{1, 2, 2, 0, 1, 1}}) {
    for (const auto& [key, value] : Store::Contents{{"firsttime", c.firsttime},
                                                    {"o9", c.o9},
                                                    {"chatsave", c.chatsave},
                                                    {"gold", 50},
                                                    {"outfit1", 160},
                                                    {"channel", 4}}) {
      run->store.set(key, value);
    }
    run->load();
    EXPECT_EQ(std::tie(run->rec.gold, run->rec.outfit[1], run->rec.channel), std::tie(c.gold, c.outfit, c.channel));
  }
}

TEST_F(Saves, AValueOfTheWrongKindIsMissingAndAPlainPasswordIsSealed) {
  const auto run = start();
  for (const auto& [key, value] : Store::Contents{
           {"firsttime", 2}, {"pats", "3"}, {"gembeach", 1.5}, {"namex", 7}, {"premium", 1}, {"passx", "plain"}}) {
    run->store.set(key, value);
  }
  run->load();
  EXPECT_EQ(std::tie(run->rec.pats, run->rec.gembeach, run->rec.namex, run->rec.premium),
            std::tuple(10, 4, "name", yes));
  run->save();
  EXPECT_FALSE(run->store.onDisk().contains("passx"));
  EXPECT_EQ(run->secrets.get("passx"), "plain");
}

TEST_F(Saves, ALookSaveStoresItsGuardAndNoOtherMainKey) {
  auto run = start();
  run->save();
  run->rec.gold = 99;
  run->rec.outfit[1] = 151;
  requestLookSave(run->rec);
  run->file.loopsave();
  run.reset();
  run = start();
  EXPECT_EQ(run->rec.outfit[1], 151);
  EXPECT_EQ(run->rec.gold, 0);
}

// A key that cannot open the sealed password is set aside, and the password stays sealed as it was until another is
// typed, so that putting the old key back opens it again.
TEST_F(Saves, APasswordOutlivesAKeyThatCannotOpenIt) {
  const std::filesystem::path key = folder.path() / "key";
  auto run = start();
  run->rec.passx = "open sesame";
  run->save();
  const Value sealed = run->store.onDisk().at("sealed:passx");
  run.reset();
  const std::string good = readFile(key);
  std::string flipped = good;
  flipped[7] ^= 0x20;
  writeFileSafely(key, flipped);

  testing::internal::CaptureStderr();
  run = start();
  std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("key cannot open what was sealed with it; set aside as key.damaged-1"), std::string::npos)
      << said;
  EXPECT_EQ(readFile(key.string() + ".damaged-1"), flipped);
  EXPECT_EQ(run->rec.passx, settings::placeholderPassword);
  for (Whole gold = 1; gold <= 3; ++gold) {
    run->rec.gold = gold;
    run->save();
  }
  // Told again at the next start, without another key set aside.
  run.reset();
  testing::internal::CaptureStderr();
  run = start();
  said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("key is missing"), std::string::npos) << said;
  run->save();
  EXPECT_EQ(run->store.onDisk().at("sealed:passx"), sealed);
  EXPECT_EQ(run->store.onDisk().at("gold"), Value(3));
  EXPECT_FALSE(std::filesystem::exists(key.string() + ".damaged-2"));

  run.reset();
  writeFileSafely(key, good);
  run = start();
  EXPECT_EQ(run->rec.passx, "open sesame");

  // Once another is typed, it is sealed with a new key, which is written with it.
  std::filesystem::remove(key);
  run = start();
  run->rec.passx = "another";
  run->save();
  run.reset();
  run = start();
  EXPECT_EQ(run->rec.passx, "another");
}

// What is not the key where the key should be is set aside once, whole, and every save goes on, the gold and the
// password with it; nothing set aside before is pushed out. At the start the password sealed with the key that has
// gone must be typed again; while the game runs the key is written again, so that it opens the password next time.
TEST_F(Saves, WhatStandsInPlaceOfTheKeyIsSetAsideOnceAndTheGameSavesOn) {
  namespace fs = std::filesystem;
  const fs::path key = folder.path() / "key";
  const auto aside = [&](int number) { return fs::path(key.string() + ".damaged-" + std::to_string(number)); };
  const auto putFolder = [&] {
    fs::remove(key);
    fs::create_directories(key / "inside");
  };
  auto run = start();
  run->rec.passx = "open sesame";
  run->save();
  run.reset();
  // Two copies, so that with the key emptied below the three kept are all the copies: the folders count as none.
  for (int number = 1; number <= 2; ++number) writeFileSafely(aside(number), "old");
  putFolder();
  run = start();
  EXPECT_EQ(run->rec.passx, settings::placeholderPassword);
  EXPECT_TRUE(fs::is_directory(aside(3) / "inside"));

  struct Case {
    const char* how;
    std::function<void()> spoil;
    bool setAside;
  };
  const Case whileItRuns[] = {
      {"none", [] {}, false},
      {"a folder in its place", putFolder, true},
      {"emptied", [&] { fs::resize_file(key, 0); }, true},
      {"deleted", [&] { fs::remove(key); }, false},
  };
  int number = 3;
  Whole gold = 0;
  for (const Case& c : whileItRuns) {
    SCOPED_TRACE(c.how);
    run->rec.passx = c.how;
    run->rec.gold = ++gold;
    run->save();
    c.spoil();
    number += c.setAside ? 1 : 0;
    for (int save = 0; save < 3; ++save) {
      run->rec.gold = ++gold;
      run->save();
      EXPECT_EQ(run->file.trouble(), Store::Trouble::none);
      EXPECT_EQ(run->store.onDisk().at("gold"), Value(gold));
    }
    run.reset();
    run = start();
    EXPECT_EQ(std::tie(run->rec.gold, run->rec.passx), std::tuple(gold, c.how));
    for (int earlier = 1; earlier <= 2; ++earlier) EXPECT_EQ(readFile(aside(earlier)), "old");
    EXPECT_TRUE(fs::exists(aside(number)));
    EXPECT_FALSE(fs::exists(aside(number + 1)));
  }
  EXPECT_TRUE(fs::is_directory(aside(4) / "inside"));
  EXPECT_EQ(fs::file_size(aside(5)), 0);
}

// A child saves without pause, each time with one new number in many fields, and is killed at a random moment.
TEST_F(Saves, SurviveBeingKilledAtAnyMoment) {
  auto* const acknowledged = static_cast<volatile Whole*>(
      mmap(nullptr, sizeof(Whole), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  Random moment(7);
  for (int kills = 0; kills < 200; ++kills) {
    const Whole before = *acknowledged;
    const pid_t child = fork();
    if (child == 0) {
      for (const auto run = start();;) {
        run->rec.xpOf.fill(++run->rec.gold);
        run->rec.passx = std::to_string(run->rec.gold);
        run->save();
        *acknowledged = run->rec.gold;
      }
    }
    // One kill in four may come while the store is still being opened.
    for (int tries = 0; (kills % 4 != 3) && *acknowledged == before && tries < 100'000; ++tries) usleep(100);
    usleep(static_cast<useconds_t>(moment.between(0, 4000)));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);

    const auto run = start();
    const Whole gold = run->rec.gold;
    ASSERT_GE(gold, Whole{*acknowledged});
    ASSERT_EQ(std::ranges::count(run->rec.xpOf, gold), unitCount);
    ASSERT_EQ(run->rec.passx, std::to_string(gold));
  }
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "save.damaged-1"));
}

}  // namespace
}  // namespace solvane
