/*
 * Builds one Game on the platform it is given, passes it to each set-up function in a fixed list,
 * in the order written, then boots it and hands it to the caller.
 */
#include "screens.h"

#include "app/boot.h"
#include "app/figure.h"
#include "app/lifecycle.h"
#include "app/overlays.h"
#include "app/title.h"
#include "app/tutorial.h"
#include "battle/battle.h"
#include "beach/beach.h"
#include "cutscene/cutscene.h"
#include "fightselect/fightselect.h"
#include "gacha/gacha.h"
#include "home/home.h"
#include "minigames/minigames.h"
#include "online/online.h"
#include "relay/relay.h"
#include "units/units.h"

namespace solvane {

std::unique_ptr<Game> startGame(Platform& platform) {
  // On the heap, the game keeps its address when the pointer is returned, so a reference to it
  // taken during set-up still holds afterwards.
  auto game = std::make_unique<Game>(platform);
  // The list compiles only while its functions all share one signature, as the loop deduces a
  // single pointer type from them.
  for (const auto add : {
           addLifecycle,      addRigCues,        addOverlays,
           addTutorial,       addLoadScreen,     addTitle,
           addHome,           addUnits,          addGachaMenu,
           addGachaDraw,      addShop,           addFightOverlays,
           addResultScreen,   addRetryTransit,   addQuestBattle,
           addStoryBattle,    addPlayMenu,       addQuestMap,
           addConfirmDialogs, addStorySelect,    addChallengeSelect,
           addCutscene,       addMinigameMenu,   addDecorationEditor,
           addGemBeach,       addBeachPlace,     addParadeMenu,
           addRelayBattle,    addNameDialog,     addLeaderboard,
           addChatRoom,       addAccountDialogs, addSurf,
           addVolleyball,     addWatermelon,     addTube,
           addTreasure,       addCounter,
       }) {
    add(*game);
  }
  // Comes after the loop, so that booting starts with every listed part added.
  boot(*game);
  return game;
}

}  // namespace solvane
