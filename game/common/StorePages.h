#pragma once
// The game's two pages in the platform's app store. The menu's "Rateus" and
// "More" and every gameplay scene's rate prompt open them from here, so a new
// address is changed in this one place. ih::Device::openUrl hands on only
// http(s) addresses.

#include <string_view>

namespace game::store {

/// The game's own page: the menu's "Rateus" and the gameplay scenes' rate prompt.
inline constexpr std::string_view kGamePage =
    "https://play.google.com/store/apps/details?id=com.ironhorse.traindriver";
/// The maker's developer page: the menu's "More".
inline constexpr std::string_view kMakerPage =
    "https://play.google.com/store/apps/developer?id=Ironhorse+Games";

}  // namespace game::store
