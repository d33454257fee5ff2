/*
 * Checks which clips CharacterAudio plays when the character and the game raise their events, and
 * how footsteps keep time with the run. The fixture adds the component while the scene is under
 * construction, gives it short tones named after their use, and then starts a run. The tests fire
 * events by hand or step frames, and read the clip names back from fake.sound in the order they
 * were played.
 */
#include "game/run/CharacterAudio.h"

#include "engine/audio/Synth.h"
#include "tests/game/run/RunFixture.h"

#include <gtest/gtest.h>

namespace run_test {
namespace {

using C = Character;

// The name given to the tone is the string that later turns up in fake.sound, so it is what the
// assertions compare.
AudioClipInfo Info(const std::string& name) {
    AudioClipInfo i;
    i.Clip = engine::Synth::Tone(name, 440.0f, 0.05f);
    return i;
}

class CharacterAudioTest : public RunFixture {
protected:
    void SetUp() override {
        scene().BeginConstruction();
        audio = character->gameObject()->AddComponent<CharacterAudio>();
        audio->DodgeLeft = Info("left");
        audio->DodgeRight = Info("right");
        audio->TurboHeadstartSound = Info("turbo");
        audio->JumpSound = Info("jump");
        audio->FootstepSound = Info("step");
        // In these pairs the first clip is the girl's cry and the second the boy's; the gender
        // test depends on that order.
        audio->StumbleSound = {Info("stumble_f"), Info("stumble_m")};
        audio->StumbleBushSound = {Info("bush_f"), Info("bush_m")};
        audio->StumbleSideSound = {Info("side_f"), Info("side_m")};
        scene().FinishConstruction(character->gameObject());
        StartRun();
    }
    CharacterAudio* audio = nullptr;
};

TEST_F(CharacterAudioTest, DodgesJumpsAndTheTurboHeadstartPlayTheirClips) {
    // Drops whatever the start of the run logged, because the check below compares the whole list.
    fake.sound.clips.clear();
    character->OnChangeTrack.Invoke(C::OnChangeTrackDirection::Left);
    character->OnChangeTrack.Invoke(C::OnChangeTrackDirection::Right);
    character->OnJump.Invoke();
    game->OnTurboHeadstartInput.Invoke();
    // No roll clip was given: a roll plays nothing.
    character->OnRoll.Invoke();
    EXPECT_EQ(fake.sound.clips, (std::vector<std::string>{"left", "right", "jump", "turbo"}));
}

TEST_F(CharacterAudioTest, StumbleCryFollowsTheStumbleTypeAndTheCharactersGender) {
    struct Case {
        C::StumbleType type;
        bool girl;
        const char* clip;
    };
    for (const Case& c :
         {Case{C::StumbleType::Normal, true, "stumble_f"}, Case{C::StumbleType::Normal, false, "stumble_m"},
          Case{C::StumbleType::Bush, true, "bush_f"}, Case{C::StumbleType::Bush, false, "bush_m"},
          Case{C::StumbleType::Side, true, "side_f"}, Case{C::StumbleType::Side, false, "side_m"}}) {
        fake.profile.girl = c.girl;
        fake.sound.clips.clear();
        character->OnStumble.Invoke(c.type, C::StumbleHorizontalHit::Center, C::StumbleVerticalHit::Middle,
                                    "x");
        EXPECT_EQ(fake.sound.clips, std::vector<std::string>{c.clip}) << static_cast<int>(c.type) << c.girl;
    }
}

TEST_F(CharacterAudioTest, FootstepsQuickenWithTheRunSpeedAndStopInTheAir) {
    const float minSpeed = game->speed.min;
    auto stepsIn = [&](float seconds) {
        const int before = fake.sound.Played("step");
        StepSeconds(seconds);
        return fake.sound.Played("step") - before;
    };
    HoldSpeed(minSpeed);
    Step(2);
    // At 0.6 s a stride, 3 s holds five strides, hence ten footfalls; the tolerance of one allows
    // for where in a stride the window opens.
    const int slow = stepsIn(3.0f);
    // Two footfalls per 0.6 s stride at the minimum speed.
    EXPECT_NEAR(slow, 10, 1);
    HoldSpeed(minSpeed * 1.5f);
    Step(2);
    // At 1.5 times the speed a stride takes 0.6 / 1.5 = 0.4 s, so 3 s holds 7.5 strides, or 15
    // footfalls.
    EXPECT_NEAR(stepsIn(3.0f), 15, 1);

    character->Jump();
    Step(1);
    ASSERT_FALSE(character->IsGrounded.Get());
    EXPECT_EQ(stepsIn(0.3f), 0);
}

TEST_F(CharacterAudioTest, NoFootstepsInTheMenuOrWhilePaused) {
    game->TriggerPause(true, false);
    const int before = fake.sound.Played("step");
    StepSeconds(1.0f);
    EXPECT_EQ(fake.sound.Played("step"), before);
    game->TriggerPause(false, false);
    game->StartTopMenu();
    Step(2);
    // A fresh baseline, taken two frames after the switch, so a step played during the changeover
    // is not held against the menu.
    const int menu = fake.sound.Played("step");
    StepSeconds(1.0f);
    EXPECT_EQ(fake.sound.Played("step"), menu);
}

} // namespace
} // namespace run_test
