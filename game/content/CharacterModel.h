#pragma once
// The runner's visible body, built in code: a rigid hierarchy of named parts (hips, torso, head
// with cap, upper and lower arms, upper and lower legs, feet), each one low-poly mesh with vertex
// colours and one shared material. The clips in data/Animations address the parts by the paths
// below. Each character of the catalogue wears its own colour scheme, so they are told apart.
//
// Sizes are the game's: the body stands on y = 0 and is about 10 units tall, as tall as the
// character's capsule mover (centre (0, 5, 0), height 10, radius 2.5); it faces +z.

#include "engine/render/Color.h"
#include "engine/render/Material.h"
#include "game/common/CatalogueTypes.h"

#include <optional>
#include <string>
#include <vector>

namespace engine {
class Animation;
class GameObject;
} // namespace engine

namespace game {

/// Part paths below the model's root (the object that carries the Animation).
namespace CharacterParts {
inline constexpr const char* Hips = "Hips";
inline constexpr const char* Torso = "Hips/Torso";
inline constexpr const char* Head = "Hips/Torso/Head";
inline constexpr const char* Cap = "Hips/Torso/Head/Cap";
inline constexpr const char* UpperArmL = "Hips/Torso/UpperArmL";
inline constexpr const char* LowerArmL = "Hips/Torso/UpperArmL/LowerArmL";
inline constexpr const char* UpperArmR = "Hips/Torso/UpperArmR";
inline constexpr const char* LowerArmR = "Hips/Torso/UpperArmR/LowerArmR";
inline constexpr const char* UpperLegL = "Hips/UpperLegL";
inline constexpr const char* LowerLegL = "Hips/UpperLegL/LowerLegL";
inline constexpr const char* FootL = "Hips/UpperLegL/LowerLegL/FootL";
inline constexpr const char* UpperLegR = "Hips/UpperLegR";
inline constexpr const char* LowerLegR = "Hips/UpperLegR/LowerLegR";
inline constexpr const char* FootR = "Hips/UpperLegR/LowerLegR/FootR";
/// Every part, parents before children.
const std::vector<std::string>& All();
} // namespace CharacterParts

/// Names of the character clips (files data/Animations/<name>.json).
namespace CharacterClips {
/// Every clip a character model carries.
const std::vector<std::string>& All();
} // namespace CharacterClips

/// Colours of one character's outfit.
struct CharacterPalette {
    engine::Color skin;
    engine::Color hair;
    engine::Color shirt;
    engine::Color accent; ///< shirt stripe, backpack, cuffs
    engine::Color trousers;
    engine::Color shoes;
    engine::Color soles;
    engine::Color cap;
    engine::Color capBrim;
};

/// The scheme of a catalogue character; `none` and unknown values get the first character's.
const CharacterPalette& PaletteFor(CharacterType type);

/// An outfit's two colours (its shop button's background and icon colour): the shirt, trousers
/// and cap take the first, the stripe, backpack and brim the second.
struct OutfitColors {
    engine::Color main;
    engine::Color trim;
};
/// The character's scheme in an outfit (its own scheme without one).
CharacterPalette PaletteFor(CharacterType type, const OutfitColors* outfit);
/// The colours of outfit `themeIndex` of the character's outfit table; nothing for 0 or a missing one.
std::optional<OutfitColors> OutfitColorsFor(CharacterType type, int themeIndex);

/// Rest height of the hips pivot above the feet's soles.
inline constexpr float kCharacterHipHeight = 4.85f;

/// Builds the parts under `root` (replacing any parts built before) in `type`'s colours and
/// gives `root` an Animation holding every character clip (CharacterClips::All()). The Animation
/// is returned; it plays nothing until told to.
engine::Animation* BuildCharacterModel(engine::GameObject& root, CharacterType type,
                                       const OutfitColors* outfit = nullptr);

/// The one material every character part shares (Lit, white: the vertex colours carry the look).
engine::MaterialPtr CharacterMaterial();

} // namespace game
