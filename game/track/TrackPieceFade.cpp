// The fade-in of a piece's renderers: created on the fading materials, each renderer switches to
// its normal materials once the camera is near enough (or, for long ones, once it is passed).
// Kept apart from the obstacle code, which works on colliders.

#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "game/track/Track.h"
#include "game/track/TrackPiece.h"

#include <algorithm>

namespace game {

// ---- TrackRenderer ----

void TrackRenderer::UpdateMaterials(bool isOpaque) {
    if (UsingOpaque == isOpaque) return;
    UsingOpaque = isOpaque;
    Track* track = Track::Instance();
    if (!track) return;
    Track::SetMaterials(isOpaque ? track->TrackMaterials : track->TrackFadeMaterials, render.Get());
}

void TrackPiece::UpdateRenders() {
    opaqueRendersDic.clear();
    handelRenders.clear();
    for (engine::Renderer* mr : gameObject()->GetComponentsInChildren<engine::Renderer>(true)) {
        if (mr->gameObject()->CompareTag("DontChangeMat")) continue;
        TrackRenderer r;
        r.render = engine::Handle<engine::Renderer>(mr);
        r.zSize = mr->bounds().size().z;
        r.UsingOpaque = true;
        opaqueRendersDic.push_back(r);
    }
    handelRenders.reserve(opaqueRendersDic.size());
    TmpRenders.reserve(opaqueRendersDic.size());
}

void TrackPiece::UpdateFade() {
    Track* track = Track::Instance();
    if (!track || !track->IsPieceInActivePieces(this)) return;
    const TrackCharacterLink* character = track->character;
    if (!character || !character->HasCharacterAndCamera()) return;
    const float characterZ = character->CharacterZ();
    const float cameraZ = character->CameraZ();
    const float aheadAlpha = track->aheadAlpha;

    TmpRenders.clear();
    for (int index : handelRenders) {
        const TrackRenderer& r = opaqueRendersDic[static_cast<size_t>(index)];
        engine::Renderer* mr = r.render.Get();
        if (!mr) {
            TmpRenders.push_back(index); // destroyed: nothing left to fade, drop it
            continue;
        }
        const float z = mr->transform().position().z;
        // Long renderers would switch long before their start is near, so only passing them counts.
        const bool due = characterZ >= z || (r.zSize < aheadAlpha && z + r.zSize - cameraZ <= aheadAlpha);
        if (due) TmpRenders.push_back(index);
    }
    for (int index : TmpRenders) {
        opaqueRendersDic[static_cast<size_t>(index)].UpdateMaterials(true);
        handelRenders.erase(std::find(handelRenders.begin(), handelRenders.end(), index));
    }
    TmpRenders.clear();
}

} // namespace game
