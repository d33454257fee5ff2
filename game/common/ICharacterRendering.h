#pragma once
// The character's look as the run core drives it: effects, the stumble flash, the blob shadow and
// the stumble death. CharacterRendering fills it.

namespace game {

class ICharacterRendering {
public:
    virtual ~ICharacterRendering() = default;
    /// Clears every running effect on the character (back to the menu).
    virtual void ResetEffects() = 0;
    /// The flash of a stumble (not played on the tutorial track).
    virtual void PlayStumbleEffect() = 0;
    /// The death clip of a second stumble.
    virtual void StumbleDeath() = 0;
    virtual void ShowBlobShadow() = 0;
};

class NullCharacterRendering final : public ICharacterRendering {
public:
    void ResetEffects() override {}
    void PlayStumbleEffect() override {}
    void StumbleDeath() override {}
    void ShowBlobShadow() override {}
};

} // namespace game
