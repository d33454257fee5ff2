/*
 * Turns a character type and an optional outfit into a jointed figure of coloured primitives under
 * a root object, ready for clips to move. The colours are settled first, then each body part is
 * gathered as a list of placed meshes, merged into one and hung on a named child, parents before
 * children because each part is placed relative to its parent. The clips are loaded last into the
 * root's Animation. Building again on the same root swaps meshes and resets poses but keeps the
 * objects, the Animation and its clips. Colour goes into the meshes, so one material serves all
 * parts.
 */
#include "game/content/CharacterModel.h"

#include "engine/anim/Animation.h"
#include "engine/anim/AnimationClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderer.h"
#include "game/meta/CharacterThemes.h"

#include <glm/gtc/matrix_transform.hpp>

// Sections: Parts and clips / Palettes / Building

namespace game {

using engine::Color;
using engine::Hex;
using engine::Vector3;

// ---- Parts and clips ----

const std::vector<std::string>& CharacterParts::All() {
    // Parents come before their children here. BuildCharacterModel does not read this list but
    // spells the names out itself, so a part added or renamed there has to be changed here as
    // well.
    static const std::vector<std::string> all = {Hips,      Torso,     Head,      Cap,       UpperArmL,
                                                 LowerArmL, UpperArmR, LowerArmR, UpperLegL, LowerLegL,
                                                 FootL,     UpperLegR, LowerLegR, FootR};
    return all;
}

const std::vector<std::string>& CharacterClips::All() {
    // Each name is both what AnimationClip::Load is asked for and the key the clip gets in the
    // Animation. CharacterAnimationSet picks clips by the same strings, so a rename has to reach
    // both.
    static const std::vector<std::string> all = {"run",
                                                 "jump",
                                                 "hangtime",
                                                 "land",
                                                 "roll",
                                                 "dodgeLeft",
                                                 "dodgeRight",
                                                 "idle",
                                                 "idleLook",
                                                 "introRun",
                                                 "stumble",
                                                 "stumbleMix",
                                                 "stumbleSideLeft",
                                                 "stumbleSideRight",
                                                 "stumbleCornerLeft",
                                                 "stumbleCornerRight",
                                                 "hitUpper",
                                                 "hitMid",
                                                 "stumbleDeath",
                                                 "fall",
                                                 "hitMoving",
                                                 "rollSpin",
                                                 "stumbleTrip",
                                                 "hover",
                                                 "hoverDive",
                                                 "hoverJump",
                                                 "hoverHangtime",
                                                 "hoverJumpSpin",
                                                 "hoverHangtimeSpin",
                                                 "grind_land",
                                                 "hoverRun"};
    return all;
}

// ---- Palettes ----

namespace {

// Takes eight colours but fills nine: the off-white 0xf2f2ee goes in between shoes and cap as the
// soles, the same for every character. The values are matched by position, so the order of the
// palette's fields matters.
CharacterPalette MakePalette(uint32_t skin, uint32_t hair, uint32_t shirt, uint32_t accent, uint32_t trousers,
                             uint32_t shoes, uint32_t cap, uint32_t capBrim) {
    return {Hex(skin),  Hex(hair),     Hex(shirt), Hex(accent), Hex(trousers),
            Hex(shoes), Hex(0xf2f2ee), Hex(cap),   Hex(capBrim)};
}

// One outfit per catalogue character, in CharacterType order (index 6 is `none`).
const std::vector<CharacterPalette>& Palettes() {
    // Looked up by enum value, so a row inserted or dropped in the middle shifts the outfit of
    // every later character. The `none` row repeats zeno's colours and keeps tarn at index 7.
    static const std::vector<CharacterPalette> p = {
        /* zeno   */ MakePalette(0xe8b48a, 0x3b2414, 0x2f6fd6, 0xf2c230, 0x2b3a55, 0xd83b2b, 0xd83b2b,
                                 0x222222),
        /* mirra  */
        MakePalette(0xf1c6a0, 0xb5542a, 0xe85d9a, 0x6ad1d8, 0x3c3366, 0xffffff, 0x6ad1d8, 0xe85d9a),
        /* bodan  */
        MakePalette(0x8d5a3b, 0x161011, 0x3e9e4f, 0xf5f5f0, 0x5a4632, 0x2b2b2b, 0xf2a623, 0x3e9e4f),
        /* pelli  */
        MakePalette(0xf4d2b5, 0xe8d27a, 0xf0872e, 0x2b2b2b, 0x2f5d8a, 0xf0872e, 0x2b2b2b, 0xf0872e),
        /* orvo   */
        MakePalette(0xc68a5e, 0x2a1a10, 0x8a3fc4, 0xf2e14c, 0x222633, 0x8a3fc4, 0xf2e14c, 0x222222),
        /* kesh   */
        MakePalette(0x6b4029, 0x0f0b0a, 0xd8d8d8, 0xd6282f, 0x1d1d24, 0xd6282f, 0xd6282f, 0xf5f5f5),
        /* none   */
        MakePalette(0xe8b48a, 0x3b2414, 0x2f6fd6, 0xf2c230, 0x2b3a55, 0xd83b2b, 0xd83b2b, 0x222222),
        /* tarn   */
        MakePalette(0xdba27c, 0x5a3a1c, 0x6b7a2c, 0xc9a25a, 0x4a3b2a, 0x6b4a2a, 0x6b7a2c, 0x4a3b2a),
        /* sorel  */
        MakePalette(0xf6d9c4, 0x9c1f1f, 0x1b9aa0, 0xff7a59, 0xf1efe6, 0x1b9aa0, 0xff7a59, 0x1b9aa0),
        /* wynn   */
        MakePalette(0xe0a77e, 0xd9d4cc, 0x4054b2, 0xff4f81, 0x7a7f8a, 0xff4f81, 0x4054b2, 0xff4f81),
        /* gobbo  */
        MakePalette(0x8fbf5a, 0x3a5a1a, 0x7a4a2a, 0xd9b44a, 0x4a3a2a, 0x3a2a1a, 0x7a4a2a, 0xd9b44a),
        /* jocko  */
        MakePalette(0xb98152, 0x241612, 0xffd23f, 0x1f1f1f, 0x1f1f1f, 0xffd23f, 0x1f1f1f, 0xffd23f),
        /* hulst  */
        MakePalette(0xcf9470, 0x6e4a2e, 0x8c1c2c, 0xb8b8c0, 0x33363d, 0xb8b8c0, 0x33363d, 0x8c1c2c),
        /* alvera */
        MakePalette(0xf0c09a, 0x111111, 0xffffff, 0x9a48d0, 0x9a48d0, 0xffffff, 0xffffff, 0x9a48d0),
    };
    return p;
}

} // namespace

// The reference points into a table that lives until the program ends, so callers may hold on to
// it.
const CharacterPalette& PaletteFor(CharacterType type) {
    const auto& p = Palettes();
    // A negative value becomes a huge size_t, so the one comparison below catches both ends: with
    // 14 rows, 13 gives alvera, while 14 or -1 gives the first row, zeno.
    const auto i = static_cast<size_t>(type);
    return i < p.size() ? p[i] : p.front();
}

// ---- Building ----

namespace {

// The scale acts first, about the mesh's own origin, and the move second, so `pos` is not scaled.
// For the head, a point at y 0.95 becomes 0.95 * 1.05 + 0.95 = 1.9475.
engine::Matrix4 PlaceAt(const Vector3& pos, const Vector3& scale = Vector3(1.0f)) {
    return glm::scale(glm::translate(engine::Matrix4(1.0f), pos), scale);
}

// Collects the pieces of one body part in that part's own space, where the origin is the joint the
// clips turn it about. `parts` holds raw pointers into the meshes `keep` owns, so the two must
// live and move together until the merge is done.
struct PartMesh {
    std::vector<engine::MeshPtr> keep; // the source meshes outlive the merge
    std::vector<engine::MergePart> parts;
    void Add(engine::MeshPtr m, const engine::Matrix4& at) {
        // The raw pointer has to be taken before the move on the next line, which leaves `m`
        // empty.
        parts.push_back({m.get(), at, 0, 0, engine::Colors::white});
        keep.push_back(std::move(m));
    }
    // `pos` is the centre of the box: a height of 1.8 at y -0.75 spans 0.15 to -1.65.
    void Box(const Vector3& size, const Vector3& pos, const Color& c) {
        Add(engine::Primitives::Box(size, c), PlaceAt(pos));
    }
};

// Finds or creates the named child, puts it in its rest pose and gives it the merged mesh. `mesh`
// is only read here, so the source meshes stay alive in the caller's object throughout the merge.
engine::GameObject* AddPart(engine::Scene& scene, engine::GameObject* parent, const char* name,
                            const Vector3& pos, PartMesh&& mesh) {
    // A rebuild (another character chosen) keeps the objects, so clips bound to them stay bound.
    engine::Transform* existing = parent->transform().Find(name);
    engine::GameObject* go =
        existing ? existing->gameObject() : scene.CreateGameObject(name, &parent->transform());
    // A reused part may still hold the pose a clip left it in, such as a cap knocked off in a
    // crash, so position, rotation and scale are all set again.
    go->transform().SetLocalPosition(pos);
    go->transform().SetLocalRotation(engine::QuaternionIdentity);
    go->transform().SetLocalScale(Vector3(1.0f));
    auto* r = go->GetComponent<engine::MeshRenderer>();
    if (!r) r = go->AddComponent<engine::MeshRenderer>();
    // On a rebuild this is what changes the look: the new character's shapes and colours replace
    // the old ones in a single mesh.
    r->mesh = engine::MergeMeshes(mesh.parts, name);
    r->SetSharedMaterial(CharacterMaterial());
    return go;
}

// Hangs down from the shoulder at the origin and ends at y -1.65, where the forearm is attached.
// It is symmetrical in x, so the same shape serves left and right; the other limb pieces are too.
PartMesh Arm(const CharacterPalette& c) {
    PartMesh m;
    m.Box({0.95f, 1.8f, 0.95f}, {0.0f, -0.75f, 0.0f}, c.shirt);
    // Spans y -1.4 to -1.7 and is wider than the sleeve, so it wraps the elbow at -1.65 and hides
    // the seam there.
    m.Box({1.0f, 0.3f, 1.0f}, {0.0f, -1.55f, 0.0f}, c.accent); // sleeve cuff
    return m;
}

PartMesh Forearm(const CharacterPalette& c) {
    PartMesh m;
    m.Box({0.72f, 1.35f, 0.72f}, {0.0f, -0.65f, 0.0f}, c.skin);
    // Reaches from y -1.2 to -1.9, overlapping the forearm's end at -1.325 so that no gap shows at
    // the wrist.
    m.Box({0.8f, 0.7f, 0.85f}, {0.0f, -1.55f, 0.05f}, c.skin); // hand
    return m;
}

PartMesh Thigh(const CharacterPalette& c) {
    PartMesh m;
    // Runs from y 0.1, a little inside the hips, to -2.5, exactly the knee's offset. A new leg
    // length means changing the offset of the lower leg too.
    m.Box({1.2f, 2.6f, 1.25f}, {0.0f, -1.2f, 0.0f}, c.trousers);
    return m;
}

PartMesh Shin(const CharacterPalette& c) {
    PartMesh m;
    // Starts 0.025 above the knee and ends 0.025 below the ankle at -1.9, so the joints stay
    // covered when the leg is straight.
    m.Box({1.05f, 1.95f, 1.05f}, {0.0f, -0.95f, 0.0f}, c.trousers);
    return m;
}

// What each character wears on its head: the silhouette that tells them apart at a distance,
// whatever the outfit's colours. The "Cap" part carries it, so the clips that throw the cap off
// in a crash throw whatever it is.
PartMesh Headgear(CharacterType type, const CharacterPalette& c) {
    namespace P = engine::Primitives;
    // Positions are relative to the Cap pivot, 1.2 above the head's own origin, with +z towards
    // the face: a peak has positive z, a ponytail negative.
    PartMesh m;
    // A whole sphere flattened in y only: radius 1.02 with squash 0.62 reaches about 0.63 above
    // and below the pivot but keeps its full width.
    auto dome = [&m](float r, float squash, const Color& col) {
        m.Add(P::Sphere(r, 10, 8, col), PlaceAt({0.0f, 0.0f, 0.0f}, {1.0f, squash, 1.0f}));
    };
    // zeno, `none` and values without a case get the default cap. That agrees with PaletteFor,
    // which falls back to zeno's colours for a type outside its table.
    switch (type) {
    case CharacterType::mirra: // hair bun
        dome(1.0f, 0.45f, c.hair);
        m.Add(P::Sphere(0.5f, 8, 6, c.hair), PlaceAt({0.0f, 0.55f, -0.55f}));
        m.Box({0.7f, 0.16f, 0.2f}, {0.0f, 0.35f, -0.25f}, c.cap); // band
        break;
    case CharacterType::bodan: // beanie with a turn-up
        dome(1.04f, 0.9f, c.cap);
        m.Add(P::Cylinder(1.06f, 0.32f, 12, c.capBrim), PlaceAt({0.0f, -0.1f, 0.0f}));
        break;
    case CharacterType::pelli: // sun visor: a band and a long peak, hair showing on top
        dome(0.98f, 0.5f, c.hair);
        m.Add(P::Cylinder(1.04f, 0.26f, 12, c.cap), PlaceAt({0.0f, -0.12f, 0.0f}));
        m.Box({1.8f, 0.1f, 1.3f}, {0.0f, -0.12f, 1.15f}, c.capBrim);
        break;
    case CharacterType::orvo: // headphones
        dome(0.98f, 0.5f, c.hair);
        m.Box({0.25f, 0.25f, 0.4f}, {0.0f, 0.55f, 0.0f}, c.cap);
        m.Box({2.25f, 0.22f, 0.3f}, {0.0f, 0.45f, 0.0f}, c.cap);
        // The rotation is multiplied on the right, so each cup turns about its own centre before
        // it is moved out to x = -1.1 or 1.1. The other way round, the quarter turn would swing
        // the cup about the pivot and off the ear.
        for (const float x : {-1.1f, 1.1f}) // ear cups, turned to face sideways
            m.Add(P::Cylinder(0.42f, 0.3f, 10, c.capBrim),
                  glm::rotate(PlaceAt({x, -0.35f, 0.0f}), glm::half_pi<float>(), Vector3(0.0f, 0.0f, 1.0f)));
        break;
    case CharacterType::kesh: // cap worn backwards
        dome(1.02f, 0.62f, c.cap);
        m.Box({1.7f, 0.14f, 1.1f}, {0.0f, -0.05f, -1.05f}, c.capBrim);
        break;
    case CharacterType::tarn: // wide-brimmed hat
        m.Add(P::Cylinder(0.9f, 0.9f, 12, c.cap), PlaceAt({0.0f, 0.2f, 0.0f}));
        m.Add(P::Cylinder(1.9f, 0.12f, 14, c.capBrim), PlaceAt({0.0f, -0.2f, 0.0f}));
        break;
    case CharacterType::sorel: // spiky hair
        dome(1.0f, 0.5f, c.hair);
        // Five cones at x -0.6, -0.3, 0, 0.3 and 0.6; the odd ones sit 0.1 further back, which
        // breaks up the row.
        for (int i = 0; i < 5; ++i)
            m.Add(P::Cone(0.3f, 0.8f, 6, c.hair),
                  PlaceAt({-0.6f + 0.3f * static_cast<float>(i), 0.45f, -0.1f * static_cast<float>(i % 2)}));
        break;
    case CharacterType::wynn: // ponytail
        dome(1.0f, 0.48f, c.hair);
        m.Box({0.5f, 1.6f, 0.45f}, {0.0f, -0.55f, -1.05f}, c.hair);
        m.Box({0.55f, 0.18f, 0.5f}, {0.0f, 0.15f, -0.95f}, c.cap);
        break;
    case CharacterType::gobbo: // pointed hood
        dome(1.06f, 0.7f, c.cap);
        m.Add(P::Cone(0.75f, 1.3f, 10, c.cap), PlaceAt({0.0f, 0.55f, -0.3f}));
        m.Add(P::Sphere(0.22f, 6, 4, c.capBrim), PlaceAt({0.0f, 1.25f, -0.3f}));
        break;
    case CharacterType::jocko: // top hat
        m.Add(P::Cylinder(0.8f, 1.5f, 12, c.cap), PlaceAt({0.0f, 0.55f, 0.0f}));
        m.Add(P::Cylinder(1.3f, 0.12f, 12, c.cap), PlaceAt({0.0f, -0.15f, 0.0f}));
        // The hat band is 0.02 wider in radius than the crown, so it shows outside it instead of
        // sharing its surface.
        m.Add(P::Cylinder(0.82f, 0.25f, 12, c.capBrim), PlaceAt({0.0f, 0.05f, 0.0f}));
        break;
    case CharacterType::hulst: // horned helm
        dome(1.08f, 0.75f, c.cap);
        m.Add(P::Cone(0.25f, 0.9f, 8, c.capBrim), PlaceAt({-0.95f, 0.4f, 0.0f}));
        m.Add(P::Cone(0.25f, 0.9f, 8, c.capBrim), PlaceAt({0.95f, 0.4f, 0.0f}));
        break;
    case CharacterType::alvera: // long hair down the back, a hair band
        dome(1.02f, 0.55f, c.hair);
        m.Box({1.9f, 2.4f, 0.5f}, {0.0f, -1.0f, -0.85f}, c.hair);
        m.Box({2.0f, 0.16f, 0.3f}, {0.0f, 0.2f, 0.15f}, c.cap);
        break;
    default: // the cap with its peak forward
        dome(1.02f, 0.62f, c.cap);
        m.Box({1.7f, 0.14f, 1.1f}, {0.0f, -0.05f, 1.05f}, c.capBrim);
        m.Box({0.3f, 0.12f, 0.3f}, {0.0f, 0.62f, 0.0f}, c.capBrim); // button
        break;
    }
    return m;
}

PartMesh Foot(const CharacterPalette& c) {
    PartMesh m;
    // Shifted forward by 0.35, so the shoe runs from z -0.65 behind the ankle to 1.35 at the toes.
    m.Box({1.15f, 0.5f, 2.0f}, {0.0f, -0.05f, 0.35f}, c.shoes);
    // The bottom lies at -0.26 - 0.09 = -0.35, the figure the leg chain in BuildCharacterModel
    // counts on to reach the ground. It is slightly larger than the shoe, so its edge shows all
    // round.
    m.Box({1.2f, 0.18f, 2.08f}, {0.0f, -0.26f, 0.35f}, c.soles);
    return m;
}

} // namespace

// Made on the first call and shared by every part of every character, so a change to it shows on
// all of them.
engine::MaterialPtr CharacterMaterial() {
    static engine::MaterialPtr m = engine::MakeMaterial("Character", engine::Shaders::Lit);
    return m;
}

// Works on a copy, so the shared table keeps its colours. A null outfit gives the plain palette;
// otherwise skin, hair and soles still come from the character.
CharacterPalette PaletteFor(CharacterType type, const OutfitColors* outfit) {
    CharacterPalette c = PaletteFor(type);
    if (!outfit) return c;
    // Darker trousers keep the figure readable against a light shirt of the same colour.
    c.shirt = outfit->main;
    // Only red, green and blue are darkened; alpha is set to 1 instead of being scaled along. A
    // main colour of (1.0, 0.6, 0.2) gives trousers of (0.45, 0.27, 0.09).
    c.trousers = engine::Color(outfit->main.x * 0.45f, outfit->main.y * 0.45f, outfit->main.z * 0.45f, 1.0f);
    c.cap = outfit->main;
    c.accent = outfit->trim;
    c.capBrim = outfit->trim;
    c.shoes = outfit->trim;
    return c;
}

// An index below 1 means the character's own colours and skips the lookup. That case and a theme
// that is not found both give nullopt, for which the builder is to be passed a null outfit.
std::optional<OutfitColors> OutfitColorsFor(CharacterType type, int themeIndex) {
    const CharacterTheme* t =
        themeIndex >= 1 ? CharacterThemes::GetThemeForCharacter(type, themeIndex) : nullptr;
    if (!t) return std::nullopt;
    auto color = [](const Color32& c) {
        // Dividing by 255.0f rather than 255 keeps the fraction: 128 becomes about 0.502. The
        // theme's own alpha is dropped and the result is opaque.
        return engine::Color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f);
    };
    // The theme's button colours double as the outfit: the background becomes the main colour and
    // the icon colour the trim.
    return OutfitColors{color(t->buttonBgColor), color(t->buttonIconColor)};
}

// Can be called again on the same root to change character or outfit. The returned Animation
// belongs to `root`.
engine::Animation* BuildCharacterModel(engine::GameObject& root, CharacterType type,
                                       const OutfitColors* outfit) {
    engine::Scene& scene = engine::Scene::Current();
    const CharacterPalette c = PaletteFor(type, outfit);

    PartMesh hipsMesh;
    hipsMesh.Box({2.7f, 1.3f, 1.7f}, {0.0f, 0.05f, 0.0f}, c.trousers);
    // Sticks out 0.03 on each side of the hips. Faces lying in the same plane would flicker, so
    // the chest stripe is also made slightly larger than what it covers.
    hipsMesh.Box({2.76f, 0.3f, 1.76f}, {0.0f, 0.6f, 0.0f}, c.soles); // belt
    // The leg offsets and the sole add up to 0.1 + 2.5 + 1.9 + 0.35 = 4.85 below this pivot, so
    // the hip height and the leg lengths have to change together or the feet leave the ground.
    engine::GameObject* hips =
        AddPart(scene, &root, "Hips", {0.0f, kCharacterHipHeight, 0.0f}, std::move(hipsMesh));

    PartMesh torsoMesh;
    torsoMesh.Box({3.0f, 2.8f, 1.7f}, {0.0f, 1.4f, 0.0f}, c.shirt);
    torsoMesh.Box({3.04f, 0.55f, 1.74f}, {0.0f, 1.75f, 0.0f}, c.accent); // chest stripe
    // Reaches from z -0.8 to -1.7 and so sinks 0.05 into the torso's back at -0.85; the pocket
    // overlaps the pack in the same way.
    torsoMesh.Box({2.1f, 2.2f, 0.9f}, {0.0f, 1.5f, -1.25f}, c.accent);   // backpack
    torsoMesh.Box({1.6f, 0.8f, 0.3f}, {0.0f, 1.0f, -1.8f}, c.shirt);     // its pocket
    torsoMesh.Add(engine::Primitives::Cylinder(0.45f, 0.6f, 8, c.skin), PlaceAt({0.0f, 2.9f, 0.0f})); // neck
    engine::GameObject* torso = AddPart(scene, hips, "Torso", {0.0f, 0.4f, 0.0f}, std::move(torsoMesh));

    PartMesh headMesh;
    headMesh.Add(engine::Primitives::Sphere(0.95f, 10, 8, c.skin),
                 PlaceAt({0.0f, 0.95f, 0.0f}, {1.0f, 1.05f, 1.0f}));
    headMesh.Box({1.75f, 0.9f, 0.7f}, {0.0f, 0.85f, -0.6f}, c.hair); // hair at the back
    // The eyes span z 0.85 to 0.95, across the head's surface, which lies at about 0.89 there, so
    // they stand out a little from the face.
    headMesh.Box({0.2f, 0.3f, 0.1f}, {-0.33f, 1.0f, 0.9f}, Hex(0x161616));
    headMesh.Box({0.2f, 0.3f, 0.1f}, {0.33f, 1.0f, 0.9f}, Hex(0x161616));
    headMesh.Box({0.25f, 0.4f, 0.4f}, {-0.97f, 0.9f, 0.0f}, c.skin); // ears
    headMesh.Box({0.25f, 0.4f, 0.4f}, {0.97f, 0.9f, 0.0f}, c.skin);
    engine::GameObject* head = AddPart(scene, torso, "Head", {0.0f, 3.0f, 0.0f}, std::move(headMesh));

    // Kept as an object of its own under the head, so it follows the head but a clip can also move
    // it separately.
    AddPart(scene, head, "Cap", {0.0f, 1.2f, 0.0f}, Headgear(type, c));

    // Left is -x. The shoulder at 1.95 puts the arm's inner side at 1.475, just inside the torso's
    // side at 1.5.
    engine::GameObject* armL = AddPart(scene, torso, "UpperArmL", {-1.95f, 2.5f, 0.0f}, Arm(c));
    AddPart(scene, armL, "LowerArmL", {0.0f, -1.65f, 0.0f}, Forearm(c));
    engine::GameObject* armR = AddPart(scene, torso, "UpperArmR", {1.95f, 2.5f, 0.0f}, Arm(c));
    AddPart(scene, armR, "LowerArmR", {0.0f, -1.65f, 0.0f}, Forearm(c));

    // Leg chain: hip 0.1 below the pivot, knee 2.5 below it, ankle 1.9 below the knee, soles 0.35
    // below the ankle: the soles touch y = 0 in the rest pose.
    engine::GameObject* legL = AddPart(scene, hips, "UpperLegL", {-0.72f, -0.1f, 0.0f}, Thigh(c));
    engine::GameObject* shinL = AddPart(scene, legL, "LowerLegL", {0.0f, -2.5f, 0.0f}, Shin(c));
    AddPart(scene, shinL, "FootL", {0.0f, -1.9f, 0.0f}, Foot(c));
    engine::GameObject* legR = AddPart(scene, hips, "UpperLegR", {0.72f, -0.1f, 0.0f}, Thigh(c));
    engine::GameObject* shinR = AddPart(scene, legR, "LowerLegR", {0.0f, -2.5f, 0.0f}, Shin(c));
    AddPart(scene, shinR, "FootR", {0.0f, -1.9f, 0.0f}, Foot(c));

    auto* anim = root.GetComponent<engine::Animation>();
    if (!anim) {
        anim = root.AddComponent<engine::Animation>();
        // Set only when the component is created: clips start when something asks for them, not by
        // themselves.
        anim->playAutomatically = false;
    }
    // Clips already added are skipped, so a rebuild neither loads them again nor disturbs their
    // states. A clip that fails to load is left out and the build goes on, so a listed name may
    // have no state in the Animation.
    for (const std::string& name : CharacterClips::All())
        if (!anim->State(name))
            if (auto clip = engine::AnimationClip::Load(name)) anim->AddClip(clip, name);
    return anim;
}

} // namespace game
