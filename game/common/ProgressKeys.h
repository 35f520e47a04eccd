#pragma once
// Every key the game keeps in the preferences store, once, with what its value
// means and what an absent key reads as. Code names a key through these
// constants and never spells it again; tests spell the stored text on purpose,
// because the text is what survives on a player's device.
//
// The store reads 0 for an absent key, and a key written with 0 is present
// (hasKey). Nothing is ever deleted. Three families join a prefix, a number in
// plain decimal and, for the liveries, a suffix: Buycar(2) is "Buycar2".

#include <string>
#include <string_view>

namespace game::keys {

// --- [SECTION] progress ------------------------------------------------------------------

/// The coin balance. Absent: 0. Changed only by read-add-write (progress::addCoins).
inline constexpr std::string_view Cashscore = "Cashscore";
/// How many career levels are open (a count; both career scenes share it). The
/// menu reads absent as 0; each career scene writes 1 at start when absent.
inline constexpr std::string_view Unlocklevels = "Unlocklevels";
/// Index of the highest open traffic-manager level (0..13). Absent: 0, the first open.
inline constexpr std::string_view UnlockTrafficlevels = "UnlockTrafficlevels";
/// Index of the highest open race level (0..10). Absent: 0, the first open.
inline constexpr std::string_view UnlockRacelevels = "UnlockRacelevels";
/// Zero-based level index of the traffic-manager and race scenes. Absent: level 0.
inline constexpr std::string_view currentlevel = "currentlevel";
/// Levels completed in all four modes together; the rate prompt counts it. Absent: 0.
inline constexpr std::string_view Rateus = "Rateus";
/// 1 once the career level with shown number N was completed in the passenger scene.
inline std::string Tick(int shownNumber) { return "Tick" + std::to_string(shownNumber); }

// --- [SECTION] trains and garage ---------------------------------------------------------

/// Index of the driven train (0..3). Absent: train 0.
inline constexpr std::string_view Trainnum = "Trainnum";
/// 1 when train N is owned; the menu writes Buycar(0) at every start.
inline std::string Buycar(int train) { return "Buycar" + std::to_string(train); }
/// Livery chosen for train N. Absent: livery 0.
inline std::string trainTexture(int train) { return "train" + std::to_string(train) + "texture"; }
/// Where the garage was entered from: 0 the career flow (also when absent), 1 the race flow.
inline constexpr std::string_view SelectedMode = "SelectedMode";
/// 1 once a train was chosen in the career flow. Read by nothing.
inline constexpr std::string_view Garge = "Garge";

// --- [SECTION] settings and menu ---------------------------------------------------------

/// The engine quality level, also the lit quality mark. The boot scene writes
/// it on first start from the device memory; absent means level 0.
inline constexpr std::string_view QualitySetting = "QualitySetting";
/// 0 sound effects on, 1 off; absent: on. Other values leave the scene's switch alone.
inline constexpr std::string_view Soundonoff = "Soundonoff";
/// 0 music on, 1 off; absent: on. Other values leave the scene's sources alone.
inline constexpr std::string_view Musiconoff = "Musiconoff";
/// 1 when the last exit from a career scene was "Next": the menu opens on the
/// career level list and writes 0. Absent: 0.
inline constexpr std::string_view IsNext = "IsNext";
/// 1 once a passenger or cargo level was chosen. Read by nothing.
inline constexpr std::string_view Levek = "Levek";
/// 1 once the career level selection was opened. Read by nothing.
inline constexpr std::string_view Menu = "Menu";
/// 1 once the player accepted a rate prompt. Read by nothing.
inline constexpr std::string_view oncetimeshow = "oncetimeshow";
/// Number of pauses ("Paused" in every gameplay scene). Read by nothing.
inline constexpr std::string_view pausecounter = "pausecounter";

// --- [SECTION] hints ---------------------------------------------------------------------

/// Passenger camera hint: absent = never shown; 1 = show it at the next switch
/// to the orbit camera; 0 = nothing pending.
inline constexpr std::string_view Tut3 = "Tut3";
/// Cargo camera hint shown (present = shown).
inline constexpr std::string_view Tut23 = "Tut23";

// --- [SECTION] advertising ---------------------------------------------------------------

/// Non-personalised-ads flag sent with every ad request. Absent: 0. Never written by the game.
inline constexpr std::string_view npa = "npa";
/// When not 0, interstitial and banner requests are skipped. Never written by the game.
inline constexpr std::string_view PServicesDB = "PServicesDB";
/// Reset to 0 when the ad manager is created. Read by nothing.
inline constexpr std::string_view RewardWatch = "RewardWatch";
/// 1 when the last interstitial load succeeded, 0 when it failed. Read by nothing.
inline constexpr std::string_view AdScreenShow = "AdScreenShow";

}  // namespace game::keys
