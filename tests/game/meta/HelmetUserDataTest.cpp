/*
 * Checks the owned, active and seen flags kept for each helmet theme and the text they are saved
 * as. Flags set through the setters are written by ToString and read back by Parse, which drops
 * malformed items and carries on with the rest.
 */
#include "game/meta/HelmetUserData.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

namespace {
using game::HelmetUserData;
using game::HelmType;
using game::ThemeIdentifier;

TEST(HelmetUserData, FlagsAndTextFormRoundTrip) {
    HelmetUserData d;
    d.SetThemeOwned(HelmType::springo, ThemeIdentifier::springoCoil);
    d.SetThemeActive(HelmType::springo, ThemeIdentifier::springoCoil);
    d.SetThemeSeen(HelmType::springo, ThemeIdentifier::springoMeadow);
    d.SetThemeActive(HelmType::springo, ThemeIdentifier::springoMeadow); // one active per helmet
    EXPECT_TRUE(d.dirty);
    EXPECT_EQ(d.ActiveTheme(HelmType::springo), ThemeIdentifier::springoMeadow);
    const std::string text = d.ToString();
    // The flags stand in the order owned, active, seen. Coil lost its active flag when Meadow took
    // it, and Meadow is active without being owned.
    EXPECT_EQ(text, "springo=springoCoil#True:False:False,springoMeadow#False:True:True");

    HelmetUserData back;
    back.Parse(text);
    EXPECT_EQ(back.entries(), d.entries());
    // Parsed data equals the stored text, so there is nothing to save yet.
    EXPECT_FALSE(back.dirty);
}

TEST(HelmetUserData, BadItemsAreLoggedAndSkipped) {
    engine::LogCapture log;
    HelmetUserData d;
    d.Parse(
        "NORMAL=classicCopper#true:false:true;rocket=classicIvory#True:True:True;brute=bruteIron#True:True;"
        "palmetto=palmettoSunset#True:maybe:True;forum");
    // Helmet names and flag words are read without regard to case.
    EXPECT_TRUE(d.IsThemeOwned(HelmType::normal, ThemeIdentifier::classicCopper));
    EXPECT_TRUE(d.IsThemeSeen(HelmType::normal, ThemeIdentifier::classicCopper));
    EXPECT_TRUE(
        log.Has("HelmetCustomizationData parse failed for item ERROR = rocket=classicIvory#True:True:True"));
    EXPECT_TRUE(log.Has("Incorrect number of values for a specific theme."));
    EXPECT_TRUE(log.Has(
        "HelmetCustomizationData parse failed for item ERROR = palmetto=palmettoSunset#True:maybe:True"));
    EXPECT_TRUE(log.Has("HelmetCustomizationData parse failed for item ERROR = forum"));
    EXPECT_FALSE(d.IsThemeOwned(HelmType::brute, ThemeIdentifier::bruteIron));
    // The item's first flag was a valid True, yet nothing of it is kept: a bad flag drops the
    // theme whole.
    EXPECT_FALSE(d.IsThemeOwned(HelmType::palmetto, ThemeIdentifier::palmettoSunset));
}

} // namespace
