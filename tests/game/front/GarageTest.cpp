// The garage: browsing, buying, liveries, the use button and the camera glide.

#include "game/front/GRCamRotate.h"
#include "tests/game/front/FrontFixture.h"

namespace game::test {
namespace {

// Plays the garage through Menu's own button methods and checks the panels, the stored keys, the
// drawn materials and the camera. Each menu test calls load(), which builds a new menu over the
// current store, so keys set beforehand act as a saved game and survive a second load. load() also
// discards the clicks and log lines of the start, and clicks() and adCalls() empty what they
// count, so each count covers only the actions since the last one.
class GarageTest : public MenuFixture {
protected:
    /// The only visible data-sheet panel and livery group, or -1.
    int shownTrain() {
        int shown = -1;
        for (int i = 0; i < 4; ++i) {
            // The data sheet and the livery group of a train must switch together; a mismatch
            // fails here, even for a train that is not the one returned.
            EXPECT_EQ(menu().Specifaction[i]->activeSelf(), menu().Texturebtns[i]->activeSelf());
            if (menu().Specifaction[i]->activeSelf()) {
                EXPECT_EQ(shown, -1) << "two trains shown";
                shown = i;
            }
        }
        return shown;
    }
};

TEST_F(GarageTest, BrowsingStopsAtBothEndsAndOnlyRedrawsThere) {
    load();
    menu().prevcar();
    EXPECT_EQ(menu().browsedTrain(), 0);
    // A blocked step makes no sound, yet the price and panels are still drawn.
    EXPECT_EQ(clicks(), 0);
    EXPECT_EQ(shownTrain(), 0);
    EXPECT_EQ(menu().showcarprice->text, "0");

    // These match the Trainsprice values set in buildMenu(), indexed by train.
    const char* prices[] = {"0", "1000", "2500", "5000"};
    for (int t = 1; t <= 3; ++t) {
        menu().nextcar();
        EXPECT_EQ(menu().browsedTrain(), t);
        EXPECT_EQ(shownTrain(), t);
        EXPECT_EQ(menu().showcarprice->text, prices[t]);
        EXPECT_TRUE(menu().buybtn->activeSelf()) << "train " << t << " is not owned";
        EXPECT_FALSE(menu().Purchsedimage->activeSelf());
    }
    // One click for each of the three successful steps. Reading the count also clears it, so the
    // blocked fourth step can be checked against 0.
    EXPECT_EQ(clicks(), 3);
    menu().nextcar();
    EXPECT_EQ(menu().browsedTrain(), 3);
    EXPECT_EQ(shownTrain(), 3);
    EXPECT_EQ(clicks(), 0);

    menu().prevcar();
    EXPECT_EQ(menu().browsedTrain(), 2);
    EXPECT_EQ(shownTrain(), 2);
    EXPECT_EQ(clicks(), 1);
}

struct BuyCase {
    const char* name;
    int balance;
    bool bought;
};

TEST_F(GarageTest, BuyingNeedsTheFullPriceAndNotACoinMore) {
    const BuyCase cases[] = {{"exact price", 2500, true}, {"one coin short", 2499, false}};
    for (const BuyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // load() keeps the current store, so without a new one the purchase from the first case
        // would leave train 2 owned in the second.
        store = std::make_shared<ih::MemoryPrefs>();
        store->setInt("Cashscore", c.balance);
        load();
        menu().nextcar();
        menu().nextcar();
        // Throws away the two browsing clicks, leaving only the sound of the buy button to count.
        clicks();
        menu().buycarbtn();
        EXPECT_EQ(clicks(), 1);
        // Train 2 costs 2500: a balance of 2500 falls to 0, while 2499 stays untouched and no
        // Buycar2 key is written.
        EXPECT_EQ(store->getInt("Cashscore"), c.bought ? 0 : c.balance);
        EXPECT_EQ(store->hasKey("Buycar2"), c.bought);
        EXPECT_EQ(menu().Purchsedimage->activeSelf(), c.bought);
        EXPECT_EQ(menu().buybtn->activeSelf(), !c.bought);
        EXPECT_EQ(menu().ModifyCareer->activeSelf(), c.bought);
        EXPECT_EQ(menu().enoughcoinpanels->activeSelf(), !c.bought);
        for (ih::Label* l : rig.scores)
            EXPECT_EQ(l->text, std::to_string(c.bought ? 0 : c.balance));
        // Brackets the closing of the panel: it is still open after 170 frames and closed after
        // 185, which is 3.08 s. After a purchase it stays closed throughout.
        frames(170, 1.f / 60.f);  // 2.83 s
        EXPECT_EQ(menu().enoughcoinpanels->activeSelf(), !c.bought);
        frames(15, 1.f / 60.f);
        EXPECT_FALSE(menu().enoughcoinpanels->activeSelf());
    }
}

TEST_F(GarageTest, TheNotEnoughCoinsPanelStaysWhenTheMenuIsDisabledFirst) {
    load();
    menu().nextcar();
    menu().buycarbtn();
    ASSERT_TRUE(menu().enoughcoinpanels->activeSelf());
    menu().setEnabled(false);
    frames(4, 1.f);
    EXPECT_TRUE(menu().enoughcoinpanels->activeSelf());
}

TEST_F(GarageTest, ALiveryChosenForAnUnownedTrainIsKeptForIt) {
    load();
    menu().nextcar();
    menu().nextcar();
    menu().nextcar();
    // The choice applies to the browsed train, here 3, and is stored under that train's own key
    // without needing or creating its ownership key.
    menu().setTexture(2);
    EXPECT_EQ(store->getInt("train3texture"), 2);
    EXPECT_FALSE(store->hasKey("Buycar3"));
    // All trains share the same three material objects, so comparing pointers shows which livery
    // is drawn. Engine and coach must change together, and train 0 must not.
    EXPECT_EQ(rig.engines[3]->drawnMaterial(), rig.liveries[2].get());
    EXPECT_EQ(rig.coaches[3]->drawnMaterial(), rig.liveries[2].get());
    EXPECT_NE(rig.engines[0]->drawnMaterial(), rig.liveries[2].get());
}

TEST_F(GarageTest, TheMenuStartPaintsTrainZeroInItsStoredLivery) {
    store->setInt("train0texture", 1);
    // The last used train is deliberately not 0: the garage still opens on train 0, painted with
    // livery 1 from its own key.
    store->setInt("Trainnum", 3);
    load();
    EXPECT_EQ(rig.engines[0]->drawnMaterial(), rig.liveries[1].get());
    EXPECT_EQ(rig.coaches[0]->drawnMaterial(), rig.liveries[1].get());
    EXPECT_EQ(menu().browsedTrain(), 0);
    EXPECT_EQ(shownTrain(), 0);
}

TEST_F(GarageTest, UseButtonContinuesToTheListOfTheFlow) {
    // Career flow: the garage gives way to the career list.
    store->setInt("SelectedMode", 0);
    load();
    // buildMenu() leaves the panels hidden, so the test opens the garage itself; otherwise the
    // check that it closes would prove nothing.
    rig.panels[2]->setActive(true);
    menu().nextcar();
    menu().Usebtn();
    EXPECT_EQ(store->getInt("Trainnum"), 1);
    EXPECT_FALSE(rig.shown(2));
    EXPECT_TRUE(rig.shown(1));
    EXPECT_EQ(store->getInt("Garge"), 1);
    EXPECT_FALSE(menu().gargeobj->activeSelf());
    EXPECT_EQ(adCalls(), 0);

    // Race flow: the race list opens over the garage, the rectangle is hidden.
    store->setInt("SelectedMode", 1);
    // The store still holds Trainnum 1 from the career half. Browsing starts at 0 again after the
    // reload, so two steps select train 2.
    load();
    rig.panels[2]->setActive(true);
    rig.panels[8]->setActive(true);
    menu().nextcar();
    menu().nextcar();
    menu().Usebtn();
    EXPECT_EQ(store->getInt("Trainnum"), 2);
    EXPECT_TRUE(rig.shown(2));
    EXPECT_FALSE(rig.shown(8));
    EXPECT_TRUE(rig.shown(9));
    EXPECT_TRUE(menu().gargeobj->activeSelf());
    // The career half made no ad call; this flow makes exactly one.
    EXPECT_EQ(adCalls(), 1);
}

TEST_F(GarageTest, TheCameraGlidesToTheBrowsedTrainWithoutOvershooting) {
    load();
    ih::SceneObject& camera = *menu().Cameralerp;
    menu().nextcar();
    const ih::Vec3 target = menu().Cameratrain[1]->position();
    float last = glm::distance(camera.position(), target);
    // The distance must shrink in each single frame, so a jump past the viewpoint and back would
    // fail even if the camera ended close to it.
    for (int i = 0; i < 30; ++i) {
        frames(1, 0.05f);
        const float now = glm::distance(camera.position(), target);
        EXPECT_LT(now, last);
        last = now;
    }
    // The glide covers twice the frame time as a share of the remaining way, so 0.05 s takes a
    // tenth. After 30 frames about 4 percent is left (0.9 to the power of 30), which is small but
    // not zero.
    EXPECT_GT(last, 0.f);
    // A frame of half a second or more covers the whole remaining way.
    frames(1, 0.3f);  // the engine counts at most 1/3 s: 2/3 of the way
    // Raising the cap lets the 0.6 s frame count in full. Twice 0.6 is 1.2, so the share has to be
    // limited to 1, or the camera would pass the target by a fifth of the remaining way.
    world().time().maximumDeltaTime = 1.f;
    frames(1, 0.6f);
    EXPECT_NEAR(glm::distance(camera.position(), target), 0.f, 1e-4f);
}

// A bare world: TEST_F would need a fixture of the component's own name.
TEST(GRCamRotate, TurnsAFixedStepPerFrameWhateverTheFrameTime) {
    ih::World world;
    ih::SceneObject& table = world.createObject("Turntable");
    table.addComponent<GRCamRotate>();
    // The two loops differ twentyfold in frame time but have equal frame counts. The expected 30
    // degrees over 100 frames is 0.3 degrees a frame.
    for (int i = 0; i < 50; ++i) world.frame(0.01f);
    for (int i = 0; i < 50; ++i) world.frame(0.2f);
    EXPECT_NEAR(table.localEulerAngles().y, 30.f, 1e-3f);
}

}  // namespace
}  // namespace game::test
