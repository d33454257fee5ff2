#pragma once
// Placeholder art for track pieces, made from the engine's primitives with vertex colours: each
// lane's bed, sleepers and rails, the scenery of the piece's environment (forest, rock, mine) and a
// model per obstacle kind. Scene data cannot name meshes or materials, so the piece builder dresses
// every piece here in code.
//
// One material per kind is shared by every piece (with its "_fadeout" counterpart for the track's
// fade-in), obstacle meshes are shared per kind and length (so identical obstacles draw instanced),
// and a piece's static parts are merged into one renderer: a laid piece costs one draw per static
// material plus one per distinct obstacle model.

#include "engine/render/Renderer.h"
#include "game/track/TrackDatas.h"

#include <string>
#include <vector>

namespace engine {
class GameObject;
}

namespace game {

class Track;
struct PieceDef;

RW_ENUM(ArtKind, Ground, Rails, Forest, Rock, Mine, Train, Barrier, LowBarrier, HighBarrier, Ramp, Coin, Bush,
        LightSignal, PowerBox, Underpass, MovingTrain);

class PieceArt {
public:
    /// The shared material of a kind (named as the kind), or its fading counterpart ("<kind>_fadeout").
    static const engine::MaterialPtr& MaterialFor(ArtKind kind, bool fadeout = false);
    /// The kind of an environment's scenery.
    static ArtKind SceneryKind(EnvType env);
    /// Every opaque material and every fading one, in kind order.
    static const std::vector<engine::MaterialPtr>& OpaqueMaterials();
    static const std::vector<engine::MaterialPtr>& FadeMaterials();
    /// Gives the track the art's material lists for the fade swap.
    static void InstallOn(Track& track);

    /// The model of an obstacle: origin at its base on the near end, `length` along +z.
    static engine::MeshPtr ObstacleMesh(ArtKind kind, float length);
    /// The model of a power-up pickup, by its spawn-point name ("magnetBooster", "mysteryBox", ...).
    static engine::MeshPtr PickupMesh(const std::string& kind);
    /// Gives each child of `group` with a "Model" child the pickup model named as the child (a
    /// spawn point's kinds, the headstart's bonus group).
    static void DressPickupGroup(engine::GameObject& group);

    /// Dresses a freshly built piece (before it is awoken): a renderer on every obstacle object
    /// (found by name anywhere below the piece: Train, Barrier, LowBarrier, HighBarrier, Ramp, Bush,
    /// LightSignal, PowerBox, Underpass) and the merged static model
    /// on the child "Static". Returns the merged renderer.
    static engine::MeshRenderer* Dress(engine::GameObject& piece, const PieceDef& def);
    /// The same with the static model already made by StaticModel(def).
    static engine::MeshRenderer* Dress(engine::GameObject& piece, const PieceDef& def, engine::MeshPtr model);
    /// A piece's merged static model (the land around it, the lane beds and sleepers, the rails;
    /// a sub-mesh each). Touches no shared state, so pieces' models can be made side by side.
    static engine::MeshPtr StaticModel(const PieceDef& def);

    /// The daily-word letters 'A' to 'Z' (index = letter - 'A'), each its own model: the glyph in
    /// raised red blocks on both faces of a white tile, so it reads from the front and while spinning.
    static const std::vector<engine::MeshPtr>& LetterMeshes();

    /// The coin: a gold disc facing along z (it spins about y), centred on its origin.
    static engine::MeshPtr CoinMesh();
    /// Gives a freshly built coin (before it wakes) its model on the pivot, on the fading material.
    static void DressCoin(engine::GameObject& coin);

    /// Drops the cached meshes (tests that count meshes).
    static void ClearCache();
};

} // namespace game
