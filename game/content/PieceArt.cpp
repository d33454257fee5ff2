#include "game/content/PieceArt.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/GpuResources.h"
#include "engine/render/Primitives.h"
#include "game/content/PieceBuilder.h"
#include "game/powerups/Pickups.h"
#include "game/track/Track.h"
#include "game/track/TrackActivators.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <map>

namespace game {

namespace {

using engine::Color;
using engine::Hex;
using engine::Matrix4;
using engine::MergePart;
using engine::MeshPtr;
using engine::Vector2;
using engine::Vector3;
namespace Primitives = engine::Primitives;
using S = ObstacleSizes;

constexpr int kKinds = 16;
constexpr float kBedWidth = 16.0f;
constexpr float kSleeperSpacing = 5.0f;
constexpr float kRailGauge = 6.0f;

struct Palette {
    Color bed = Hex(0x6b6259), sleeper = Hex(0x4a3320), rail = Hex(0xc8ccd4);
    Color forestGround = Hex(0x4f8a32), trunk = Hex(0x6b4423), crown = Hex(0x2d6b2a),
          crownLight = Hex(0x3f8a36);
    Color rockGround = Hex(0xc9a36b), rock = Hex(0xa0522d), rockDark = Hex(0x7a3d22);
    Color mineGround = Hex(0x3b3430), mineWall = Hex(0x4a4a52), timber = Hex(0x8b5a2b);
    Color train = Hex(0xd63a2f), trainRoof = Hex(0xe8e2d0), trainWindow = Hex(0x1f2f4a),
          trainUnder = Hex(0x2a2a2a);
    // The moving train is the deadliest thing on the course: a dark steel body that no standing car
    // shares, a hazard-yellow front with a black windscreen and bright headlamps facing the runner.
    Color movingTrain = Hex(0x3b4a5c), movingTrainStripe = Hex(0xff3b1f), movingTrainFront = Hex(0xffd400),
          movingTrainLamp = Hex(0xfffbe0), movingTrainScreen = Hex(0x0d0f14);
    Color barrier = Hex(0xf2c230), barrierStripe = Hex(0x1a1a1a), post = Hex(0x8a8f96);
    Color lowBarrier = Hex(0x2f7fd6), lowBarrierStripe = Hex(0xf0f0f0);
    Color highBarrier = Hex(0xb23fc4), highBarrierStripe = Hex(0xf5e6ff);
    Color ramp = Hex(0x2fb5a0), rampEdge = Hex(0x1d6e62), rampBand = Hex(0x8ff0dc), rampSide = Hex(0x17584f);
    Color roofTrim = Hex(0x7a2520), roofWalk = Hex(0xf6f2e6);
    Color bush = Hex(0x3c9a2e), bushLight = Hex(0x66c24a), berry = Hex(0xd8344a);
    Color signalPost = Hex(0x30343a), signalRed = Hex(0xff3b30), signalGreen = Hex(0x34e07a);
    Color powerBox = Hex(0x9aa3ad), powerBoxMark = Hex(0xffb000);
    Color bridge = Hex(0x8c7f73), bridgeDeck = Hex(0x5e554d);
    // Saturated gold with a deep orange rim: brighter than the yellow barrier and the sand, and no
    // other colour of the course sits near it in every environment, the dark mine included.
    Color coinFace = Hex(0xffd21f), coinRim = Hex(0xe07b00), coinEmboss = Hex(0xfff07a);
    Color magnet = Hex(0xe0202a), magnetTip = Hex(0xe8e8f0), doubleScore = Hex(0x8a2be2),
          doubleScoreLight = Hex(0xc58cff), flypack = Hex(0xff7a00), flypackTip = Hex(0x505a64),
          shield = Hex(0x9ff6ff), shieldRim = Hex(0x12b8e0), key = Hex(0xff3fd0), chest = Hex(0x8a4b1c),
          letter = Hex(0xffffff), letterRim = Hex(0xd81c2c), shoe = Hex(0x3fe86a), shoeSole = Hex(0xf4f4f4);
};
const Palette kColors;

Matrix4 PieceAt(const Vector3& p) {
    return glm::translate(Matrix4(1.0f), p);
}

// The parts of one model, merged into a single sub-mesh.
class Parts {
public:
    void Add(MeshPtr mesh, const Vector3& at) { Add(std::move(mesh), PieceAt(at)); }
    void Add(MeshPtr mesh, const Matrix4& transform) {
        keep_.push_back(mesh);
        parts_.push_back({mesh.get(), transform, 0, 0});
    }
    MeshPtr Build(std::string name) const { return engine::MergeMeshes(parts_, std::move(name)); }
    bool empty() const { return parts_.empty(); }

private:
    std::vector<MeshPtr> keep_;
    std::vector<MergePart> parts_;
};

// Scenery varies along the course but is the same every time a piece is built.
struct Jitter {
    uint32_t state;
    explicit Jitter(const std::string& seed) : state(2166136261u) {
        for (char c : seed)
            state = (state ^ static_cast<uint8_t>(c)) * 16777619u;
    }
    float Next(float lo, float hi) {
        state = state * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
    }
};

Color Shade(const Color& c, float f) {
    return Color(glm::clamp(Vector3(c) * f, Vector3(0.0f), Vector3(1.0f)), c.w);
}

struct Library {
    std::vector<engine::MaterialPtr> opaque, fade;
    std::map<std::pair<int, int>, MeshPtr> obstacles;
    MeshPtr coin;
    std::map<std::string, MeshPtr> pickups;
    std::vector<MeshPtr> letters;
    Library() {
        for (int i = 0; i < kKinds; ++i) {
            const std::string name = engine::EnumName(static_cast<ArtKind>(i));
            opaque.push_back(engine::MakeMaterial(name, engine::Shaders::Lit));
            fade.push_back(engine::MakeMaterial(name + "_fadeout", engine::Shaders::Fade));
        }
    }
};

Library& Lib() {
    static Library lib;
    return lib;
}

void Scenery(Parts& p, EnvType env, float length, const std::string& seed, bool roofed) {
    Jitter j(seed);
    switch (env) {
    case EnvType::Forest: {
        p.Add(Primitives::Box({240.0f, 1.0f, length}, kColors.forestGround), {0.0f, -1.1f, length / 2});
        // Trunks are all alike; only the crowns vary.
        const MeshPtr trunk = Primitives::Cylinder(1.2f, 6.0f, 6, kColors.trunk);
        for (float side : {-1.0f, 1.0f})
            for (float z = j.Next(0.0f, 20.0f); z < length; z += j.Next(22.0f, 40.0f)) {
                const float x = side * j.Next(36.0f, 70.0f), h = j.Next(14.0f, 24.0f);
                p.Add(trunk, {x, 2.4f, z});
                const Color crown = j.Next(0.0f, 1.0f) < 0.5f ? kColors.crown : kColors.crownLight;
                p.Add(Primitives::Cone(j.Next(5.0f, 7.5f), h, 7, crown), {x, 5.0f + h / 2, z});
            }
        break;
    }
    case EnvType::Rock:
        p.Add(Primitives::Box({240.0f, 1.0f, length}, kColors.rockGround), {0.0f, -1.1f, length / 2});
        for (float side : {-1.0f, 1.0f})
            for (float z = 0.0f; z < length; z += 30.0f) {
                const float h = j.Next(10.0f, 34.0f), w = j.Next(14.0f, 26.0f);
                const Color c =
                    Shade(j.Next(0.0f, 1.0f) < 0.5f ? kColors.rock : kColors.rockDark, j.Next(0.85f, 1.1f));
                p.Add(Primitives::Box({w, h, std::min(30.0f, length - z)}, c),
                      {side * (34.0f + w / 2), h / 2 - 0.6f, z + std::min(30.0f, length - z) / 2});
            }
        break;
    case EnvType::Mine: {
        p.Add(Primitives::Box({80.0f, 1.0f, length}, kColors.mineGround), {0.0f, -1.1f, length / 2});
        // The roof is above the camera on a train roof (25 + 33) and a jump from one (25 + 20 +
        // the body), and just below the height where a flight leaves the mine (70).
        constexpr float kRoof = 68.0f;
        for (float side : {-1.0f, 1.0f})
            p.Add(Primitives::Box({6.0f, kRoof + 1.0f, length}, kColors.mineWall),
                  {side * 37.0f, kRoof / 2 - 0.6f, length / 2});
        // Flights over the mine fly above its roof: their pieces stay open to the sky.
        if (roofed)
            p.Add(Primitives::Box({80.0f, 2.0f, length}, Shade(kColors.mineWall, 0.7f)),
                  {0.0f, kRoof + 1.0f, length / 2});
        // Timber frames hold the roof; the camera looks through between them.
        const MeshPtr post = Primitives::Box({2.5f, kRoof - 4.0f, 2.5f}, kColors.timber);
        const MeshPtr beam = Primitives::Box({68.0f, 3.0f, 3.0f}, Shade(kColors.timber, 0.85f));
        for (float z = 10.0f; z < length; z += 50.0f) {
            for (float side : {-1.0f, 1.0f})
                p.Add(post, {side * 32.5f, kRoof / 2 - 2.6f, z});
            p.Add(beam, {0.0f, kRoof - 4.5f, z});
        }
        break;
    }
    }
}

// Adds a part object carrying `mesh` below `holder`, to be merged.
void AddPart(engine::GameObject& holder, const char* name, MeshPtr mesh, ArtKind kind) {
    engine::GameObject* go = holder.scene().CreateGameObject(name, &holder.transform());
    auto* r = go->AddComponent<engine::MeshRenderer>();
    r->mesh = std::move(mesh);
    r->SetSharedMaterial(PieceArt::MaterialFor(kind));
}

// Length along z of an obstacle: a train car and a bridge are as long as their hit box, a ramp
// runs back its full run, the rest stand 2 deep.
float ObstacleLength(ArtKind kind, const engine::GameObject& go) {
    if (kind == ArtKind::Ramp) return S::kRampRun;
    if (kind != ArtKind::Train && kind != ArtKind::Underpass && kind != ArtKind::MovingTrain)
        return S::kBarrierDepth;
    if (const auto* box = go.GetComponent<engine::BoxCollider>()) return box->size().z;
    return S::kBarrierDepth;
}

// Stairs across the lanes, read off the built flights: a stack of treads, each as deep as one step
// of the slope and reaching from its flight up to the landing, their fronts half a step into the
// walked slope so the feet meet the treads' middle.
MeshPtr StairsMesh(const engine::Transform& stairs) {
    const engine::Transform* up = stairs.Find("Upstair/End");
    const engine::Transform* down = stairs.Find("Downstair");
    if (!up || !down) return nullptr;
    const float rise = up->localPosition().y, run = up->localPosition().z;
    const float total = down->localPosition().z + run;
    constexpr float kStep = 2.5f, kWidth = 70.0f;
    const int steps = std::max(1, static_cast<int>(std::round(rise / kStep)));
    const float h = rise / static_cast<float>(steps), d = run / static_cast<float>(steps);
    Parts p;
    for (int i = 0; i < steps; ++i) {
        const float from = (static_cast<float>(i) + 0.5f) * d, to = total - from;
        const float y = static_cast<float>(i) * h;
        p.Add(Primitives::Box({kWidth, h, to - from}, i % 2 ? kColors.rampSide : kColors.rampEdge),
              {0.0f, y + h / 2, (from + to) / 2});
        // A bright nosing on every tread, so the steps read from the runner's view.
        for (float z : {from, to})
            p.Add(Primitives::Box({kWidth - 0.4f, 0.3f, 0.8f}, kColors.rampBand), {0.0f, y + h, z});
    }
    return p.Build("Stairs");
}

void DressObstacles(engine::Transform& t) {
    static const std::pair<const char*, ArtKind> kObstacles[] = {{"Train", ArtKind::Train},
                                                                 {"Barrier", ArtKind::Barrier},
                                                                 {"LowBarrier", ArtKind::LowBarrier},
                                                                 {"HighBarrier", ArtKind::HighBarrier},
                                                                 {"Ramp", ArtKind::Ramp},
                                                                 {"Bush", ArtKind::Bush},
                                                                 {"LightSignal", ArtKind::LightSignal},
                                                                 {"PowerBox", ArtKind::PowerBox},
                                                                 {"Underpass", ArtKind::Underpass},
                                                                 {"MovingTrainCar", ArtKind::MovingTrain}};
    for (engine::Transform* child : t.children()) {
        engine::GameObject* go = child->gameObject();
        bool dressed = false;
        if (go->name == "Stairs") {
            auto* r = go->AddComponent<engine::MeshRenderer>();
            r->mesh = StairsMesh(*child);
            r->SetSharedMaterial(PieceArt::MaterialFor(ArtKind::Ramp));
            go->AddComponent<RendererActivator>();
            continue;
        }
        for (const auto& [name, kind] : kObstacles) {
            if (go->name != name) continue;
            auto* r = go->AddComponent<engine::MeshRenderer>();
            r->mesh = PieceArt::ObstacleMesh(kind, ObstacleLength(kind, *go));
            r->SetSharedMaterial(PieceArt::MaterialFor(kind));
            go->AddComponent<RendererActivator>();
            dressed = true;
        }
        // Obstacles sit in groups and options, and a set piece's moving part inside its unit.
        if (!dressed && go->name != "PowerUpSpot") DressObstacles(*child);
    }
}

void DressPickups(engine::Transform& t) {
    for (engine::Transform* child : t.children()) {
        if (child->gameObject()->name == "TramcarStop") {
            engine::Transform* model = child->Find("Model");
            if (model && !model->gameObject()->GetComponent<engine::Renderer>()) {
                auto* r = model->gameObject()->AddComponent<engine::MeshRenderer>();
                r->mesh = PieceArt::PickupMesh("tramcarStop");
                r->SetSharedMaterial(PieceArt::MaterialFor(ArtKind::Coin));
            }
            continue;
        }
        if (child->gameObject()->name != "PowerUpSpot") {
            DressPickups(*child);
            continue;
        }
        PieceArt::DressPickupGroup(*child->gameObject());
    }
}

} // namespace

const engine::MaterialPtr& PieceArt::MaterialFor(ArtKind kind, bool fadeout) {
    const auto& list = fadeout ? Lib().fade : Lib().opaque;
    return list[static_cast<size_t>(kind)];
}

ArtKind PieceArt::SceneryKind(EnvType env) {
    switch (env) {
    case EnvType::Rock:
        return ArtKind::Rock;
    case EnvType::Mine:
        return ArtKind::Mine;
    default:
        return ArtKind::Forest;
    }
}

const std::vector<engine::MaterialPtr>& PieceArt::OpaqueMaterials() {
    return Lib().opaque;
}

const std::vector<engine::MaterialPtr>& PieceArt::FadeMaterials() {
    return Lib().fade;
}

void PieceArt::InstallOn(Track& track) {
    track.TrackMaterials = Lib().opaque;
    track.TrackFadeMaterials = Lib().fade;
}

engine::MeshPtr PieceArt::CoinMesh() {
    MeshPtr& cached = Lib().coin;
    if (cached) return cached;
    // Cylinders stand along y; turned a quarter about x their faces look down the track.
    const Matrix4 face = glm::rotate(Matrix4(1.0f), glm::radians(90.0f), Vector3(1.0f, 0.0f, 0.0f));
    const MeshPtr rim = Primitives::Cylinder(3.6f, 1.0f, 18, kColors.coinRim);
    const MeshPtr disc = Primitives::Cylinder(3.1f, 1.3f, 18, kColors.coinFace);
    const MeshPtr emboss = Primitives::Cylinder(1.6f, 1.5f, 10, kColors.coinEmboss);
    cached = engine::MergeMeshes(
        {{rim.get(), face, 0, 0}, {disc.get(), face, 0, 0}, {emboss.get(), face, 0, 0}}, "Coin");
    return cached;
}

engine::MeshPtr PieceArt::PickupMesh(const std::string& kind) {
    MeshPtr& cached = Lib().pickups[kind];
    if (cached) return cached;
    // Each kind has its own silhouette and colour, readable at phone size against every
    // environment and unlike the gold coins: a red horseshoe magnet, a violet double star, an
    // orange twin-tank flypack, a cyan shield, a magenta key, a brown chest with a gold band, a
    // white letter tile with a red rim.
    Parts p;
    if (kind == "magnetBooster") {
        for (float x : {-2.2f, 2.2f}) {
            p.Add(Primitives::Box({1.6f, 4.0f, 1.6f}, kColors.magnet), {x, 0.5f, 0.0f});
            p.Add(Primitives::Box({1.7f, 1.4f, 1.7f}, kColors.magnetTip), {x, 3.0f, 0.0f});
        }
        p.Add(Primitives::Box({6.0f, 1.6f, 1.6f}, kColors.magnet), {0.0f, -1.8f, 0.0f});
    } else if (kind == "doubleScoreMultiplier") {
        const Matrix4 spin = glm::rotate(Matrix4(1.0f), glm::radians(45.0f), Vector3(0.0f, 0.0f, 1.0f));
        const MeshPtr a = Primitives::Box({4.2f, 4.2f, 1.2f}, kColors.doubleScore);
        const MeshPtr b = Primitives::Box({4.2f, 4.2f, 1.4f}, kColors.doubleScoreLight);
        cached = engine::MergeMeshes({{a.get(), Matrix4(1.0f), 0, 0}, {b.get(), spin, 0, 0}}, kind);
        return cached;
    } else if (kind == "flypackPickup") {
        for (float x : {-1.5f, 1.5f}) {
            p.Add(Primitives::Cylinder(1.4f, 5.0f, 12, kColors.flypack), {x, -2.5f, 0.0f});
            p.Add(Primitives::Cone(1.4f, 1.5f, 12, kColors.flypackTip), {x, 2.5f, 0.0f});
        }
    } else if (kind == "shield") {
        const Matrix4 face = glm::rotate(Matrix4(1.0f), glm::radians(90.0f), Vector3(1.0f, 0.0f, 0.0f));
        const MeshPtr rim = Primitives::Cylinder(4.0f, 0.8f, 20, kColors.shieldRim);
        const MeshPtr boss = Primitives::Sphere(1.6f, 10, 6, kColors.shield);
        cached = engine::MergeMeshes({{rim.get(), face, 0, 0}, {boss.get(), Matrix4(1.0f), 0, 0}}, kind);
        return cached;
    } else if (kind == "gem") {
        const Matrix4 face = glm::rotate(Matrix4(1.0f), glm::radians(90.0f), Vector3(1.0f, 0.0f, 0.0f));
        const MeshPtr ring = Primitives::Cylinder(1.8f, 1.0f, 14, kColors.key);
        const MeshPtr shaft = Primitives::Box({0.9f, 4.5f, 0.9f}, kColors.key);
        const MeshPtr bit = Primitives::Box({1.8f, 0.9f, 0.9f}, kColors.key);
        cached = engine::MergeMeshes({{ring.get(), PieceAt({0.0f, 2.2f, 0.0f}) * face, 0, 0},
                                      {shaft.get(), PieceAt({0.0f, -1.0f, 0.0f}), 0, 0},
                                      {bit.get(), PieceAt({0.9f, -2.6f, 0.0f}), 0, 0}},
                                     kind);
        return cached;
    } else if (kind == "tramcarStop") {
        // A stop sign on a post: a cyan plate with a white band over a dark pole.
        p.Add(Primitives::Box({0.8f, 9.0f, 0.8f}, kColors.sleeper), {0.0f, -5.0f, 0.0f});
        p.Add(Primitives::Box({6.0f, 4.0f, 0.8f}, kColors.shield), {0.0f, 1.5f, 0.0f});
        p.Add(Primitives::Box({6.2f, 1.0f, 1.0f}, kColors.letter), {0.0f, 1.5f, 0.0f});
    } else if (kind == "supershoes") {
        // A pair of bright green trainers with white soles, toes toward the runner.
        for (float x : {-1.6f, 1.6f}) {
            p.Add(Primitives::Box({2.4f, 2.0f, 4.4f}, kColors.shoe), {x, 0.0f, 0.4f});
            p.Add(Primitives::Box({2.6f, 0.8f, 4.8f}, kColors.shoeSole), {x, -1.4f, 0.4f});
            p.Add(Primitives::Box({2.4f, 2.4f, 1.6f}, kColors.shoe), {x, 1.6f, 1.8f});
        }
    } else if (kind == "mysteryBox") {
        p.Add(Primitives::Box({6.0f, 4.5f, 4.0f}, kColors.chest), {0.0f, -2.25f, 0.0f});
        p.Add(Primitives::Box({6.2f, 1.0f, 4.2f}, kColors.coinFace), {0.0f, 0.3f, 0.0f});
        p.Add(Primitives::Box({6.0f, 1.5f, 4.0f}, kColors.chest), {0.0f, 1.5f, 0.0f});
    } else {
        p.Add(Primitives::Box({5.5f, 5.5f, 1.0f}, kColors.letterRim), {0.0f, -2.75f, 0.0f});
        p.Add(Primitives::Box({4.5f, 4.5f, 1.2f}, kColors.letter), {0.0f, -2.25f, 0.0f});
    }
    cached = p.Build(kind);
    return cached;
}

namespace {

// 5 x 7 cell glyphs, top row first; '#' is a raised block. Bold and square so each letter still
// reads at phone size while it spins.
constexpr const char* kGlyphs[26][7] = {
    {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}, // A
    {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}, // B
    {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}, // C
    {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}, // D
    {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}, // E
    {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}, // F
    {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}, // G
    {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}, // H
    {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"}, // I
    {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}, // J
    {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}, // K
    {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}, // L
    {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}, // M
    {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}, // N
    {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}, // O
    {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}, // P
    {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}, // Q
    {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}, // R
    {".####", "#....", "#....", ".###.", "....#", "....#", "####."}, // S
    {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}, // T
    {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}, // U
    {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}, // V
    {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}, // W
    {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}, // X
    {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}, // Y
    {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}, // Z
};

// The tile is centred on the pickup's model point, at the runner's chest like the other power-ups,
// and is tall enough for a 0.9-unit cell grid of 5 x 7 inside its rim.
MeshPtr BuildLetter(int index) {
    constexpr float kCell = 0.9f, kTileW = 6.2f, kTileH = 7.8f, kTileDepth = 1.0f, kRaise = 0.8f;
    constexpr float kCentreY = 0.0f;
    Parts p;
    p.Add(Primitives::Box({kTileW + 0.6f, kTileH + 0.6f, kTileDepth * 0.8f}, kColors.letterRim),
          {0.0f, kCentreY, 0.0f});
    p.Add(Primitives::Box({kTileW, kTileH, kTileDepth}, kColors.letter), {0.0f, kCentreY, 0.0f});
    const auto& rows = kGlyphs[index];
    for (int row = 0; row < 7; ++row) {
        // Each run of lit cells in a row is one block: fewer parts than one block per cell.
        for (int col = 0; col < 5;) {
            if (rows[row][col] != '#') {
                ++col;
                continue;
            }
            int end = col;
            while (end < 5 && rows[row][end] == '#')
                ++end;
            const float w = static_cast<float>(end - col) * kCell;
            const float x = (static_cast<float>(col + end) / 2.0f - 2.5f) * kCell;
            const float y = kCentreY + (3.0f - static_cast<float>(row)) * kCell;
            p.Add(Primitives::Box({w, kCell, kTileDepth + 2.0f * kRaise}, kColors.letterRim), {x, y, 0.0f});
            col = end;
        }
    }
    return p.Build(std::string("Letter") + static_cast<char>('A' + index));
}

} // namespace

const std::vector<engine::MeshPtr>& PieceArt::LetterMeshes() {
    std::vector<MeshPtr>& cached = Lib().letters;
    if (cached.empty())
        for (int i = 0; i < 26; ++i)
            cached.push_back(BuildLetter(i));
    return cached;
}

void PieceArt::DressPickupGroup(engine::GameObject& group) {
    for (engine::Transform* kind : group.transform().children()) {
        engine::Transform* model = kind->Find("Model");
        if (!model || model->gameObject()->GetComponent<engine::Renderer>()) continue;
        auto* r = model->gameObject()->AddComponent<engine::MeshRenderer>();
        r->mesh = PickupMesh(kind->gameObject()->name);
        r->SetSharedMaterial(MaterialFor(ArtKind::Coin));
        // The letter pickup swaps its model for the letter the player needs next.
        if (auto* letter = kind->gameObject()->GetComponent<DailyLetterPickup>()) {
            letter->LetterMesh = r;
            letter->Letters = LetterMeshes();
        }
    }
}

void PieceArt::DressCoin(engine::GameObject& coin) {
    engine::Transform& t = coin.transform();
    if (t.childCount() == 0) return;
    engine::GameObject* pivot = t.GetChild(0)->gameObject();
    if (pivot->GetComponent<engine::Renderer>()) return;
    auto* r = pivot->AddComponent<engine::MeshRenderer>();
    r->mesh = CoinMesh();
    // Lent coins start on the fading material; the pool switches them as the camera nears.
    r->SetSharedMaterial(MaterialFor(ArtKind::Coin, true));
}

void PieceArt::ClearCache() {
    Lib().obstacles.clear();
    Lib().coin.reset();
    Lib().pickups.clear();
    Lib().letters.clear();
}

MeshPtr PieceArt::ObstacleMesh(ArtKind kind, float length) {
    const auto key = std::make_pair(static_cast<int>(kind), static_cast<int>(length * 10.0f));
    MeshPtr& cached = Lib().obstacles[key];
    if (cached) return cached;
    Parts p;
    const float mid = length / 2;
    switch (kind) {
    case ArtKind::Train: {
        // The car fills its hit box: body up to the hit height, a window band and a pale roof slab
        // on top (the walkable roof), dark running gear tucked in under the body.
        const float w = S::kWidth, h = S::kTrainHeight, roof = S::kRoofTop - S::kTrainHeight;
        p.Add(Primitives::Box({w - 3.0f, 2.5f, std::max(length - 4.0f, 0.5f)}, kColors.trainUnder),
              {0.0f, 1.25f, mid});
        p.Add(Primitives::Box({w, h - 2.5f, length}, kColors.train), {0.0f, 2.5f + (h - 2.5f) / 2, mid});
        p.Add(Primitives::Box({w + 0.2f, 3.5f, std::max(length - 6.0f, 0.5f)}, kColors.trainWindow),
              {0.0f, 16.0f, mid});
        p.Add(Primitives::Box({w, roof, length}, kColors.trainRoof), {0.0f, h + roof / 2, mid});
        // The roof reads as a walkway from behind and above: a brighter strip down its middle and
        // dark trims along both edges and across both ends, just proud of the roof slab.
        p.Add(Primitives::Box({w * 0.45f, 0.15f, std::max(length - 3.0f, 0.5f)}, kColors.roofWalk),
              {0.0f, S::kRoofTop + 0.1f, mid});
        for (float x : {-w / 2 + 0.6f, w / 2 - 0.6f})
            p.Add(Primitives::Box({1.2f, 0.25f, length}, kColors.roofTrim), {x, S::kRoofTop + 0.1f, mid});
        for (float z : {0.6f, length - 0.6f})
            p.Add(Primitives::Box({w, 0.25f, 1.2f}, kColors.roofTrim), {0.0f, S::kRoofTop + 0.1f, z});
        break;
    }
    case ArtKind::MovingTrain: {
        // The body fills its hit box exactly; the front's panels lie on its face (z = 0, toward the
        // runner) and stand out by a tenth of a unit at most.
        const float w = S::kWidth, h = S::kTrainHeight;
        p.Add(Primitives::Box({w - 3.0f, 2.5f, std::max(length - 4.0f, 0.5f)}, kColors.trainUnder),
              {0.0f, 1.25f, mid});
        p.Add(Primitives::Box({w, h - 2.5f, length}, kColors.movingTrain),
              {0.0f, 2.5f + (h - 2.5f) / 2, mid});
        p.Add(Primitives::Box({w + 0.2f, 2.0f, length}, kColors.movingTrainStripe), {0.0f, 9.0f, mid});
        p.Add(Primitives::Box({w, h - 2.5f, 0.1f}, kColors.movingTrainFront),
              {0.0f, 2.5f + (h - 2.5f) / 2, -0.05f});
        p.Add(Primitives::Box({w - 4.0f, 6.0f, 0.1f}, kColors.movingTrainScreen), {0.0f, 17.0f, -0.1f});
        for (float x : {-5.5f, 5.5f})
            p.Add(Primitives::Box({3.0f, 2.4f, 0.1f}, kColors.movingTrainLamp), {x, 6.0f, -0.1f});
        break;
    }
    case ArtKind::Barrier: {
        // Striped boards across the lane on two posts: as high as its hit box.
        const float h = S::kBarrierHeight, board = h / 4;
        for (float x : {-S::kWidth / 2 + 0.4f, S::kWidth / 2 - 0.4f})
            p.Add(Primitives::Box({0.8f, h, 0.8f}, kColors.post), {x, h / 2, mid});
        for (int i = 0; i < 3; ++i)
            p.Add(
                Primitives::Box({S::kWidth, board, length}, i % 2 ? kColors.barrierStripe : kColors.barrier),
                {0.0f, h - board / 2 - board * 1.25f * static_cast<float>(i), mid});
        break;
    }
    case ArtKind::LowBarrier: {
        const float h = S::kLowBarrierHeight;
        for (float x : {-S::kWidth / 2 + 0.4f, S::kWidth / 2 - 0.4f})
            p.Add(Primitives::Box({0.7f, h, 0.7f}, kColors.post), {x, h / 2, mid});
        p.Add(Primitives::Box({S::kWidth, 1.4f, length}, kColors.lowBarrier), {0.0f, h - 0.7f, mid});
        p.Add(Primitives::Box({S::kWidth + 0.1f, 0.8f, length + 0.1f}, kColors.lowBarrierStripe),
              {0.0f, h - 2.2f, mid});
        break;
    }
    case ArtKind::HighBarrier: {
        // The sign spans its hit box; the posts stand outside the lane so the way under it stays open.
        const float lo = S::kHighBarrierBottom, hi = S::kHighBarrierTop;
        p.Add(Primitives::Box({S::kWidth, hi - lo, length}, kColors.highBarrier), {0.0f, (lo + hi) / 2, mid});
        p.Add(Primitives::Box({S::kWidth + 0.2f, 1.2f, length + 0.2f}, kColors.highBarrierStripe),
              {0.0f, (lo + hi) / 2, mid});
        for (float x : {-S::kPostOffset, S::kPostOffset})
            p.Add(Primitives::Box({0.6f, hi, 0.6f}, kColors.post), {x, hi / 2, mid});
        break;
    }
    case ArtKind::Ramp: {
        // The slope must read as a slope from the runner's view: a dark body, and across its face
        // bright bands that close up with the distance as the face rises, like steps.
        p.Add(Primitives::Wedge({S::kWidth, S::kRoofTop, length}, kColors.rampSide),
              {0.0f, S::kRoofTop / 2, mid});
        for (float x : {-S::kWidth / 2 - 0.2f, S::kWidth / 2 + 0.2f})
            p.Add(Primitives::Wedge({0.4f, S::kRoofTop + 0.3f, length}, kColors.rampEdge),
                  {x, (S::kRoofTop + 0.3f) / 2, mid});
        const float angle = std::atan2(S::kRoofTop, length), slope = std::hypot(S::kRoofTop, length);
        const Matrix4 tilt = glm::rotate(Matrix4(1.0f), -angle, Vector3(1.0f, 0.0f, 0.0f));
        constexpr int kBands = 8;
        const float band = slope / kBands;
        for (int i = 0; i < kBands; ++i) {
            // Along the face from its foot, a hair above it; every other band bright.
            const float along = (static_cast<float>(i) + 0.5f) * band;
            const Vector3 at(0.0f, std::sin(angle) * along + 0.12f, std::cos(angle) * along);
            p.Add(Primitives::Box({S::kWidth - 0.4f, 0.2f, band * 0.98f},
                                  i % 2 ? kColors.ramp : kColors.rampBand),
                  PieceAt(at) * tilt);
        }
        break;
    }
    case ArtKind::Bush: {
        // A low hedge across the lane: rounded clumps with a few berries, as high as its volume.
        const float h = S::kBushHeight;
        for (int i = 0; i < 4; ++i) {
            const float x = -6.4f + 4.27f * static_cast<float>(i);
            p.Add(Primitives::Sphere(3.2f, 8, 5, i % 2 ? kColors.bushLight : kColors.bush),
                  {x, h * 0.55f, 3.0f});
        }
        for (float x : {-4.0f, 1.5f, 5.5f})
            p.Add(Primitives::Sphere(0.7f, 6, 4, kColors.berry), {x, h * 0.9f, 1.0f});
        break;
    }
    case ArtKind::LightSignal: {
        // A dark mast with a red and a green lamp facing the runner.
        const float h = S::kSignalHeight;
        p.Add(Primitives::Box({1.0f, h, 1.0f}, kColors.signalPost), {0.0f, h / 2, 1.0f});
        p.Add(Primitives::Box({3.0f, 4.5f, 1.6f}, kColors.signalPost), {0.0f, h - 2.0f, 1.0f});
        p.Add(Primitives::Sphere(0.8f, 8, 5, kColors.signalRed), {0.0f, h - 1.0f, 0.0f});
        p.Add(Primitives::Sphere(0.8f, 8, 5, kColors.signalGreen), {0.0f, h - 3.0f, 0.0f});
        break;
    }
    case ArtKind::PowerBox: {
        const float h = S::kPowerBoxHeight;
        p.Add(Primitives::Box({10.0f, h, 5.0f}, kColors.powerBox), {0.0f, h / 2, 2.5f});
        p.Add(Primitives::Box({3.0f, 3.0f, 0.3f}, kColors.powerBoxMark), {0.0f, h * 0.55f, -0.1f});
        break;
    }
    case ArtKind::Underpass: {
        // A stone bridge over the lane: pillars beside it and the deck over the ceiling.
        const float c = S::kUnderpassCeiling, d = S::kUnderpassDeck;
        p.Add(Primitives::Box({S::kWidth + 4.0f, d, length}, kColors.bridgeDeck), {0.0f, c + d / 2, mid});
        for (float x : {-S::kWidth / 2 - 1.5f, S::kWidth / 2 + 1.5f})
            p.Add(Primitives::Box({2.0f, c, std::min(length, 8.0f)}, kColors.bridge), {x, c / 2, mid});
        break;
    }
    default:
        return cached; // not an obstacle kind
    }
    cached = p.Build(engine::EnumName(kind));
    return cached;
}

engine::MeshPtr PieceArt::StaticModel(const PieceDef& def) {
    const float length = def.zSize;
    Parts ground, rails, scenery;
    // Every bed, sleeper and rail of a piece is the same model in another place: built once each.
    const MeshPtr bed = Primitives::Box({kBedWidth, 1.0f, length}, kColors.bed);
    const MeshPtr sleeper = Primitives::Plane({kRailGauge + 4.0f, 1.4f}, kColors.sleeper);
    const MeshPtr rail = Primitives::Box({0.5f, 0.7f, length}, kColors.rail);
    for (float x : PieceBuilder::kLaneX) {
        ground.Add(bed, {x, -0.5f, length / 2});
        for (float z = kSleeperSpacing / 2; z < length; z += kSleeperSpacing)
            ground.Add(sleeper, {x, 0.05f, z});
        for (float side : {-1.0f, 1.0f})
            rails.Add(rail, {x + side * kRailGauge / 2, 0.35f, length / 2});
    }
    const bool flight = def.pieceType == PieceType::Jetpack || def.pieceType == PieceType::JetpackLanding;
    Scenery(scenery, def.envType, length, def.name, !flight);

    // Merged in this order, the sub-meshes draw bottom layer first: while a piece is still on its
    // fading (blended) materials, the lane beds and rails are drawn over the land around them.
    // Laid out as the static batcher would (a sub-mesh per layer), without making an object per
    // layer only to take them apart again.
    const MeshPtr layers[] = {scenery.Build("Scenery"), ground.Build("Ground"), rails.Build("Rails")};
    MeshPtr model = engine::MergeMeshes({{layers[0].get(), Matrix4(1.0f), 0, 0},
                                         {layers[1].get(), Matrix4(1.0f), 0, 1},
                                         {layers[2].get(), Matrix4(1.0f), 0, 2}},
                                        "Static (combined)");
    // The models are the biggest share of memory, on the GPU and (headless) in the arrays. Their
    // materials are plain colours, which never sample a texture, so the UVs go; and the faces,
    // built corner by corner, share a third of their corners once those are welded.
    std::vector<Vector2>().swap(model->uvs);
    model->WeldVertices();
    return model;
}

engine::MeshRenderer* PieceArt::Dress(engine::GameObject& piece, const PieceDef& def) {
    return Dress(piece, def, StaticModel(def));
}

engine::MeshRenderer* PieceArt::Dress(engine::GameObject& piece, const PieceDef& def, MeshPtr model) {
    DressObstacles(piece.transform());
    DressPickups(piece.transform());
    engine::GameObject* holder = piece.scene().CreateGameObject("Static", &piece.transform());
    engine::GameObject* combined = piece.scene().CreateGameObject("Combined", &holder->transform());
    combined->SetLayer(holder->layer());
    auto* merged = combined->AddComponent<engine::MeshRenderer>();
    // The biggest share of the game's memory: with a GPU it goes there now and the arrays go
    // (nothing reads a piece's model but the renderer). A lost GL context means reloading the
    // main scene, which builds the pieces again (docs/android.md).
    if (model) {
        model->keepArrays = false;
        engine::gpu::UploadNow(*model);
    }
    merged->mesh = std::move(model);
    merged->SetSharedMaterials({PieceArt::MaterialFor(SceneryKind(def.envType)),
                                PieceArt::MaterialFor(ArtKind::Ground),
                                PieceArt::MaterialFor(ArtKind::Rails)});
    // Parked pieces wait 1000 below the course and are not drawn: every renderer is on only while
    // its piece is laid (the static model first, being nearest).
    merged->gameObject()->AddComponent<RendererActivator>();
    return merged;
}

} // namespace game
