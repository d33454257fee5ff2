#pragma once
// The character's look as the run core drives it: effects, the stumble flash, the blob shadow and
// the stumble death. CharacterRendering (game/content) fills it.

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
    /// The blob shadow under the runner is drawn again (it still fades with the height).
    virtual void ShowBlobShadow() = 0;
    /// No blob shadow until it is shown again or the runner next lands (a spring's arc).
    virtual void HideBlobShadow() = 0;
};

/// The default of a run without the composition root's wiring (tests, tools): draws nothing.
class NullCharacterRendering final : public ICharacterRendering {
public:
    void ResetEffects() override {}
    void PlayStumbleEffect() override {}
    void StumbleDeath() override {}
    void ShowBlobShadow() override {}
    void HideBlobShadow() override {}
};

} // namespace game
