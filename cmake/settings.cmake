# The build settings: addresses, identifiers and codes. Change one with `cmake --preset default -DSOLVANE_NAME=value`.
# A list is separated by semicolons. An address without a scheme is a page under assets/.

set(settings_code "")

# setting(OPTION name "what it is" default): settings::name is a text.
function(setting option name description default)
  set(SOLVANE_${option} "${default}" CACHE STRING "${description}")
  set(settings_code "${settings_code}// ${description}\ninline constexpr std::string_view ${name} = R\"~(${SOLVANE_${option}})~\";\n" PARENT_SCOPE)
endfunction()

# setting_list(OPTION name "what it is" defaults...): settings::name is an array of as many texts.
function(setting_list option name description)
  set(SOLVANE_${option} "${ARGN}" CACHE STRING "${description}")
  list(LENGTH ARGN wanted)
  list(LENGTH SOLVANE_${option} given)
  if(NOT given EQUAL wanted)
    message(FATAL_ERROR "SOLVANE_${option} needs ${wanted} values, not ${given}")
  endif()
  list(JOIN SOLVANE_${option} ")~\", R\"~(" values)
  set(settings_code "${settings_code}// ${description}\ninline constexpr std::array<std::string_view, ${wanted}> ${name}{R\"~(${values})~\"};\n" PARENT_SCOPE)
endfunction()

function(numbered_ids result first last)
  foreach(number RANGE ${first} ${last})
    list(APPEND ids solvane-services${number})
  endforeach()
  set(${result} ${ids} PARENT_SCOPE)
endfunction()

setting(ACCOUNT_SERVER accountServer "Base address of the account service" "")
setting(COMMUNITY_SERVER communityServer "Base address of the leaderboard and chat services" "")
setting(PLACEHOLDER_PASSWORD placeholderPassword "What passx holds until the player chooses a password" "pass")
setting_list(PROMOTION_CODES promotionCodes "The three built-in promotion codes, of nine digits" 765826301 482130957 319574620)

setting(BANNER_UNIT bannerUnit "Ad unit of the banner" "stand-in-0000000000000000/0000000001")
setting(INTERSTITIAL_UNIT interstitialUnit "Ad unit of the interstitial" "stand-in-0000000000000000/0000000002")
setting(VIDEO_UNIT videoUnit "Ad unit of the rewarded video" "stand-in-0000000000000000/0000000003")
setting(TEST_VIDEO_UNIT testVideoUnit "The ad network's test unit for rewarded videos" "stand-in-0000000000000000/0000000004")
setting(AD_TEST_NAME adTestName "A player of this name gets test videos; if empty, nobody does" "")

numbered_ids(achievement_ids 11 41)
numbered_ids(board_ids 51 73)
setting_list(ACHIEVEMENT_IDS achievementIds "Game-services identifiers, in the order of data/achievements.tsv" ${achievement_ids})
setting_list(BOARD_IDS boardIds "Game-services identifiers, in the order of data/boards.tsv" ${board_ids})

setting(STORE_PAGE storePage "Where the rating prompt leads" "pages/rate.html")
setting(FULL_PICTURE_PAGE fullPicturePage "Where the full-size button of unit 95's hidden picture leads"
  "pages/postcard.html")
setting(CONTEST_PAGE contestPage "Where the button of the third news page leads" "pages/games.html")
setting_list(NEWS_LINKS newsLinks "Where the buttons of the fourth news page lead"
  pages/start.html pages/units.html pages/battles.html pages/friends.html pages/saves.html)
setting_list(CREDIT_LINKS creditLinks "Where the buttons of the credits lead: seven on the main page, two on the last"
  https://www.libsdl.org/ https://gitlab.gnome.org/GNOME/librsvg https://www.gtk.org/docs/architecture/pango
  https://www.sqlite.org/ https://curl.se/ https://libsodium.org/ https://mplusfonts.github.io/
  https://github.com/google/googletest https://www.mesa3d.org/)

file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/generated/settings.h @ONLY CONTENT [[
// Made by cmake/settings.cmake.
#pragma once

#include <array>
#include <string_view>

namespace solvane::settings {

@settings_code@
}  // namespace solvane::settings
]])
