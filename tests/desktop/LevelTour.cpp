// The window tour: every level of every mode started in the window the way
// `--scene X --level N` starts it, one test each, all in one process on one
// display (ctest test window.tour). Each draws a few dozen frames, then saves
// the picture and checks that something is drawn (not one flat colour), that
// every control on screen lies inside the picture and that none a player could
// use lies under a banner or a walking pad's arrow. It proves each level
// loads, draws and lays out in the window; the headless scenario scripts prove
// each can be won, and the plays of plays.txt play a spread of them here.

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Play.h"
#include "engine/render/ScreenCapture.h"

namespace ih::desktop::test {
namespace {

struct TourStop {
    std::string mode;
    std::string scene;
    int level;
};

void PrintTo(const TourStop& s, std::ostream* os) {
    *os << s.mode << " " << s.scene << " L" << s.level;
}

// Every level each mode has moves for, in the scene its plays start in; the
// modes that start from the program's first scene (the menus) have no levels
// of their own to start.
std::vector<TourStop> stops() {
    std::vector<TourStop> out;
    for (const auto& [name, mode] : modes()) {
        const auto row = std::find_if(playTable().begin(), playTable().end(),
                                      [&name = name](const PlayRow& r) { return r.mode == name; });
        if (row == playTable().end() || !*row->scene) continue;
        for (int level : mode.levels) out.push_back({name, row->scene, level});
    }
    return out;
}

// A level's first second: long enough for its opening panel or prompt to be
// up and the camera in place, few frames enough that the whole tour costs
// about what two plays do.
constexpr double kLookAfterSeconds = 0.6;

class LevelTour : public PlayFixture, public ::testing::WithParamInterface<TourStop> {};

TEST_P(LevelTour, DrawsAndLaysOutInTheWindow) {
    const TourStop& stop = GetParam();
    const std::filesystem::path dir = std::filesystem::path(IH_SHOT_DIR) / "tour";
    std::filesystem::create_directories(dir);
    const std::string file =
        (dir / (stop.mode + "-" + std::to_string(stop.level) + ".png")).string();
    std::filesystem::remove(file);

    start(stop.scene, stop.level);
    std::string scene;
    Vec2 size;
    std::vector<std::string> outside, under;
    bool captured = false;
    std::vector<Step> steps{waitSeconds(kLookAfterSeconds),
                            act("look",
                                [&](World& w) {
                                    scene = w.scenes().current();
                                    size = screenSize(w);
                                    outside = outsidePicture(w);
                                    under = underShownBanners(w);
                                    for (std::string& p : underWalkPad(w)) under.push_back(p);
                                    auto* capture = w.findService<ScreenCapture>();
                                    captured = capture && capture->capture(file);
                                }),
                            waitSeconds(0.05)};
    // A middling window: the plays run at the smallest, the HUD pictures at
    // the large shapes.
    setenv("IH_PLAY_SIZE", "640x360", 1);
    // Passenger level 13's bridge signal announces itself on the error log by design.
    play(std::move(steps), {"PullSignal Script"});
    unsetenv("IH_PLAY_SIZE");

    EXPECT_EQ(scene, stop.scene);
    for (const std::string& c : outside) ADD_FAILURE() << c << " lies outside the picture";
    for (const std::string& c : under) ADD_FAILURE() << c << " lies under a shown banner or pad";
    ASSERT_TRUE(captured);
    int w = 0, h = 0;
    const std::vector<unsigned char> px = readPicture(file, w, h);
    ASSERT_FALSE(px.empty()) << file;
    EXPECT_EQ(w, static_cast<int>(size.x));
    EXPECT_EQ(h, static_cast<int>(size.y));
    // A blank or failed draw is one flat colour (the clear colour): the
    // picture has colours enough and no one of them fills all of it. (A level
    // may open on a dark panel with a few lines of text.)
    std::map<int, size_t> colours;  // by 4 bits a channel
    for (size_t i = 0; i + 2 < px.size(); i += 3)
        ++colours[(px[i] >> 4) << 8 | (px[i + 1] >> 4) << 4 | px[i + 2] >> 4];
    size_t most = 0;
    for (const auto& [c, n] : colours) most = std::max(most, n);
    EXPECT_GE(colours.size(), 8u) << file << " has " << colours.size() << " colours";
    EXPECT_LT(static_cast<double>(most) / static_cast<double>(px.size() / 3), 0.99)
        << file << " is (nearly) one colour";
}

INSTANTIATE_TEST_SUITE_P(Tour, LevelTour, ::testing::ValuesIn(stops()),
                         [](const ::testing::TestParamInfo<TourStop>& info) {
                             return info.param.mode + "_L" + std::to_string(info.param.level);
                         });

}  // namespace
}  // namespace ih::desktop::test
