/*
 * Turns a celebration reward into one line of comma-terminated text and reads it back, requiring
 * equality after the round trip. Text without all ten terminated fields is accepted but yields a
 * default reward, whereas a field that cannot be read makes Parse return false.
 */
#include "game/meta/CelebrationReward.h"

#include <gtest/gtest.h>

namespace {
using game::CelebrationReward;

TEST(CelebrationReward, TextFormHasTenFieldsEachFollowedByAComma) {
    CelebrationReward r;
    r.origin = game::CelebrationRewardOrigin::Chest;
    r.rewardType = game::CelebrationRewardType::coins;
    r.amount = 250;
    r.Uid = 12345;
    EXPECT_EQ(r.ToString(), "Chest,coins,250,zeno,0,normal,None,_notset,12345,0,");
    r.helmPower = game::HelmAbility::Glider;
    r.powerupType = game::PropType::headstart2000;
    r.characterType = game::CharacterType::alvera;
    // Beyond 32 bits and beyond the integers a double holds exactly, so the Uid has to travel as a
    // 64-bit integer, sign included.
    r.Uid = -638000000000000001;
    CelebrationReward back;
    ASSERT_TRUE(back.Parse(r.ToString()));
    EXPECT_EQ(back, r);
}

TEST(CelebrationReward, ParseKeepsDefaultsForShortTextAndRefusesBadFields) {
    struct Case {
        const char* text;
        bool ok;
    };
    // The refused texts fail on a lower-case enum name, a fractional amount and a Uid too large
    // for 64 bits.
    for (const Case& c :
         {Case{"", true}, Case{"Chest,coins,250,zeno,0,normal,None,_notset,12345,0", true},
          Case{"Chest,coins,250,zeno,0,normal,None,_notset,12345,0,", true},
          Case{"chest,coins,250,zeno,0,normal,None,_notset,12345,0,", false},
          Case{"Chest,coins,2.5,zeno,0,normal,None,_notset,12345,0,", false},
          Case{"Chest,coins,250,zeno,0,normal,None,_notset,99999999999999999999,0,", false}}) {
        CelebrationReward r;
        // A value that is not the default shows that Parse resets the reward even when it reads
        // nothing or fails.
        r.amount = 77;
        EXPECT_EQ(r.Parse(c.text), c.ok) << c.text;
        // The full text is 51 characters long. Without its last comma it has 50 and counts as
        // short, so defaults are expected.
        if (std::string(c.text).size() < 51 || !c.ok) {
            EXPECT_EQ(r, CelebrationReward{}) << c.text;
        }
    }
}

} // namespace
