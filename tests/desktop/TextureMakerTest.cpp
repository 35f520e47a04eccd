// The generated pictures made ahead of the first frame, on threads of their own,
// against the ones the renderer makes on demand: any difference would show as a
// texture that changes between a first frame and a later one.

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "app/desktop/Gfx/TextureMaker.h"

namespace ih::desktop {
namespace {

TEST(TexturesMadeAhead, AreTheOnDemandPicturesEachNameOnce) {
    std::vector<std::string> names = rendererTextureNames();
    names.insert(names.end(), {"water", "sign_stop", "", "brick", "not_a_texture", "water"});
    // Two batches at once, as the window's picture thread and its loading thread make them.
    auto a = std::async(std::launch::async, [&] { return makeTextures(names, 64); });
    auto b = std::async(std::launch::async, [&] { return makeTextures(names, 64); });
    const Pictures first = a.get(), second = b.get();
    EXPECT_EQ(first.size(), names.size() - 2);  // "" left out, "water" made once
    EXPECT_FALSE(first.contains(""));
    for (const std::string& name : names) {
        if (name.empty()) continue;
        ASSERT_TRUE(first.contains(name) && second.contains(name)) << name;
        const Picture expected = makeTexture(name, 64);
        EXPECT_EQ(first.at(name).width, 64) << name;
        EXPECT_EQ(first.at(name).height, 64) << name;
        EXPECT_EQ(first.at(name).rgba, expected.rgba) << name;
        EXPECT_EQ(second.at(name).rgba, expected.rgba) << name;
    }
}

TEST(TexturesMadeAhead, TheRenderersOwnNamesAreTheMakersPictures) {
    // A misspelt name would be made ahead as a checker nobody draws, and the real
    // picture made on the first frame after all.
    for (const std::string& name : rendererTextureNames())
        EXPECT_TRUE(isKnownTexture(name)) << name;
}

}  // namespace
}  // namespace ih::desktop
