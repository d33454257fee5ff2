/*
 * Paints the interface icons at 48 pixels and checks them in two ways: the built atlas must hold
 * each name the screens ask for, and each painted image must read as a shape. The wanted names
 * join a fixed list with the icon names from the upgrade table, so an upgrade whose icon is not
 * painted fails here.
 */
#include "game/content/UiIcons.h"

#include "game/powerups/Upgrades.h"
#include "support/SceneFixture.h"

#include <gtest/gtest.h>

namespace {

class UiIconsTest : public testing_support::SceneFixture {};

TEST_F(UiIconsTest, EveryIconTheScreensNameIsPaintedAndReadsAsAShape) {
    const engine::SpriteAtlasPtr atlas = game::UiIcons::BuildAtlas(48);
    ASSERT_TRUE(atlas);
    std::vector<std::string> wanted = {"icon_coin", "icon_key", "icon_pause", "icon_gear", "icon_trophy"};
    for (const auto& [kind, upgrade] : game::Upgrades::Load())
        wanted.push_back(upgrade.iconName);
    // Five names are fixed, so this needs at least six from the upgrades; an empty table would
    // otherwise pass unnoticed.
    ASSERT_GT(wanted.size(), 10u);
    for (const std::string& name : wanted)
        EXPECT_TRUE(atlas->Find(name)) << name;

    for (const auto& [name, img] : game::UiIcons::Paint(48)) {
        SCOPED_TRACE(name);
        // Something solid in the middle third, a clear rim, and some dark outline.
        int solid = 0, dark = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                const engine::Color c = img.GetPixel(x, y);
                // The strict bounds keep x and y within 17 to 31, a 15 by 15 block; w is the
                // opacity.
                if (c.w > 0.9f && x > 16 && x < 32 && y > 16 && y < 32) ++solid;
                if (c.w > 0.5f && c.x + c.y + c.z < 0.6f) ++dark;
            }
        EXPECT_GT(solid, 0);
        EXPECT_GT(dark, 20);
        for (const auto& [x, y] : {std::pair{0, 0}, {47, 0}, {0, 47}, {47, 47}})
            EXPECT_LT(img.GetPixel(x, y).w, 0.05f) << x << "," << y;
    }
}

} // namespace
