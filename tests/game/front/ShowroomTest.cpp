// The garage's look as the main menu scene file lays it out: each train seen
// whole from its viewpoint however its table stands, and lit white from the
// front and behind.

#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/scene/SceneFiles.h"
#include "engine/ui/UiRect.h"
#include "game/front/Menu.h"
#include "tests/game/front/FrontFixture.h"

namespace game::test {
namespace {

constexpr float kScreenW = 1280.f, kScreenH = 720.f;
constexpr int kTrains = 4;
// A car model's extent (tools/art/trains.py): 14 m over the body with the
// couplers beyond, 3 m wide, the roof fittings up to 4.7 m; engine axes.
constexpr float kCarHalfLength = 7.5f, kCarHalfWidth = 1.5f, kCarTop = 4.7f;
// What a turning train sweeps on its table.
constexpr float kTableRadius = 8.f;

class Showroom : public FrontWorld {
protected:
    void SetUp() override {
        ih::installSceneFiles(world(), IH_ASSETS_DIR);
        ASSERT_TRUE(world().loadSceneNow("MainMenu"));
    }

    ih::SceneObject& at(const std::string& path) {
        ih::SceneObject* o = world().findPath(path);
        if (!o) throw std::runtime_error("no " + path);
        return *o;
    }
    ih::Rect rectOf(const std::string& path) {
        auto* r = at(path).getComponent<ih::UiRect>();
        if (!r) throw std::runtime_error(path + " has no UiRect");
        return r->screenRect(kScreenW, kScreenH);
    }
    /// The screen left to the train while the garage shows train `i`: right of
    /// its data sheet, left of the price, buy, drive and paint column, below
    /// the title and above the browsing arrows.
    ih::Rect freeArea(int i) {
        const std::string g = "/Canvas/Garage/";
        const ih::Rect sheet = rectOf(g + "Sheet" + std::to_string(i));
        float right = kScreenW;
        for (const char* b : {"PriceTag", "Buy", "Owned", "Livery"})
            right = std::min(right, rectOf(g + b).x);
        const ih::Rect title = rectOf(g + "Title");
        const float bottom = std::min(rectOf(g + "Prev").y, rectOf(g + "Next").y);
        const float left = sheet.x + sheet.w, top = title.y + title.h;
        return {left, top, right - left, bottom - top};
    }

    /// Where the view from `eye` puts `p` on the screen
    /// (y down), with the menu camera's field of view; nothing behind the eye.
    std::optional<ih::Vec2> project(const ih::SceneObject& eye, ih::Vec3 p) {
        const float fov = at("/CameraRig").getComponent<ih::Camera>()->fieldOfView;
        const ih::Vec3 d = glm::inverse(eye.rotation()) * (p - eye.position());
        if (d.z <= 0.1f) return std::nullopt;
        const float t = std::tan(glm::radians(fov) * 0.5f);
        const float x = d.x / (d.z * t * (kScreenW / kScreenH)), y = d.y / (d.z * t);
        return ih::Vec2{(x * 0.5f + 0.5f) * kScreenW, (0.5f - y * 0.5f) * kScreenH};
    }
    std::vector<ih::Vec3> carCorners(const ih::SceneObject& car) {
        const glm::mat4 m = car.localToWorld();
        std::vector<ih::Vec3> out;
        for (float x : {-kCarHalfWidth, kCarHalfWidth})
            for (float y : {0.f, kCarTop})
                for (float z : {-kCarHalfLength, kCarHalfLength})
                    out.push_back(ih::Vec3{m * glm::vec4(x, y, z, 1.f)});
        return out;
    }
    std::string table(int i) { return "/Garage/Turntable" + std::to_string(i); }
    Menu& menu() {
        Menu* m = world().findObjectOfType<Menu>();
        if (!m) throw std::runtime_error("no menu");
        return *m;
    }
};

TEST_F(Showroom, EveryTrainStaysWholeBetweenTheGarageControlsAtEveryTurnOfItsTable) {
    for (int i = 0; i < kTrains; ++i) {
        SCOPED_TRACE("train " + std::to_string(i));
        const ih::SceneObject& view = *menu().Cameratrain[static_cast<size_t>(i)];
        const ih::Rect free = freeArea(i);
        ASSERT_GT(free.w, 0.f);
        ASSERT_GT(free.h, 0.f);
        ih::SceneObject& turntable = at(table(i));
        const ih::Quat start = turntable.rotation();
        float widest = 0.f;
        for (int deg = 0; deg < 360; deg += 10) {
            turntable.setRotation(start * ih::quatFromEuler({0.f, static_cast<float>(deg), 0.f}));
            float lo = kScreenW, hi = 0.f;
            for (const char* car : {"/Engine", "/Coach"}) {
                for (const ih::Vec3& corner : carCorners(at(table(i) + car))) {
                    const auto s = project(view, corner);
                    ASSERT_TRUE(s) << car << " behind the camera at " << deg << " degrees";
                    EXPECT_TRUE(free.contains(*s))
                        << car << " at " << deg << " degrees: a corner at (" << s->x << ", " << s->y
                        << "), outside (" << free.x << ", " << free.y << ") + (" << free.w << " x "
                        << free.h << ")";
                    lo = std::min(lo, s->x);
                    hi = std::max(hi, s->x);
                }
            }
            widest = std::max(widest, hi - lo);
        }
        // Far enough away anything fits: broadside, the train spans most of
        // the free width.
        EXPECT_GT(widest, 0.8f * free.w);
    }
}

TEST_F(Showroom, EachTrainIsLitWhiteByTheKeyAFillOnTheCameraSideAndARimBehind) {
    auto white = [](const ih::Color& c) {
        return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b}) < 0.02f;
    };
    std::vector<ih::Light*> lamps;
    ih::Light* key = nullptr;
    for (ih::Light* l : world().findObjectsOfType<ih::Light>()) {
        if (l->type == ih::LightType::Directional) {
            EXPECT_EQ(key, nullptr) << "a second sun is never drawn";
            key = l;
        } else {
            lamps.push_back(l);
        }
    }
    ASSERT_NE(key, nullptr);
    EXPECT_TRUE(white(key->color));
    EXPECT_GE(key->intensity, 0.8f);
    // The ambient light is the background's colour: pale and neutral.
    const ih::Color bg = at("/CameraRig").getComponent<ih::Camera>()->clearColor;
    EXPECT_TRUE(std::max({bg.r, bg.g, bg.b}) - std::min({bg.r, bg.g, bg.b}) < 0.1f);
    EXPECT_GE(std::min({bg.r, bg.g, bg.b}), 0.6f);

    for (int i = 0; i < kTrains; ++i) {
        SCOPED_TRACE("train " + std::to_string(i));
        const ih::Vec3 train = at(table(i)).position() + ih::Vec3{0.f, 1.5f, 0.f};
        const ih::Vec3 eye = menu().Cameratrain[static_cast<size_t>(i)]->position();
        const ih::Vec3 toEye = glm::normalize(eye - train);
        // The lamps that reach anything on the table, nearest the eye first:
        // the order in which a quality level that lights few keeps them. A
        // neighbour's lamp among them would be kept before the table's own.
        std::vector<const ih::Light*> reach;
        for (const ih::Light* l : lamps) {
            if (glm::length(l->object().position() - train) < l->range + kTableRadius)
                reach.push_back(l);
        }
        std::sort(reach.begin(), reach.end(), [&](const ih::Light* a, const ih::Light* b) {
            return glm::length(a->object().position() - eye) <
                   glm::length(b->object().position() - eye);
        });
        ASSERT_GE(reach.size(), 2u);
        auto side = [&](const ih::Light* l) {
            return glm::dot(glm::normalize(l->object().position() - train), toEye);
        };
        EXPECT_GT(side(reach.front()), 0.3f) << "the first lamp kept is not a fill";
        EXPECT_TRUE(std::any_of(reach.begin(), reach.end(), [&](const ih::Light* l) {
            return side(l) < -0.3f;
        })) << "no rim light behind the train";
        for (const ih::Light* l : reach) {
            EXPECT_TRUE(white(l->color)) << l->object().name();
            // Strong enough to show: a tenth of full light left at the train
            // after the squared fall-off (none for a neighbour's lamp).
            const float left = 1.f - glm::length(l->object().position() - train) / l->range;
            EXPECT_GT(l->intensity * left * left, 0.1f) << l->object().name();
        }
    }
}

}  // namespace
}  // namespace game::test
