#include "game/track/TrackObject.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "game/track/TrackPiece.h"

#include <algorithm>

namespace game {

void TrackObject::Awake() {
    // A track object added after its piece was created (a subscriber that found none) still has
    // to hear its piece's events.
    if (TrackPiece* piece = gameObject()->GetComponentInParent<TrackPiece>())
        if (std::find(piece->objects.begin(), piece->objects.end(), this) == piece->objects.end())
            piece->objects.push_back(this);
}

TrackObject* TrackObject::FindOrAdd(engine::GameObject& go) {
    if (TrackObject* t = go.GetComponent<TrackObject>()) return t;
    return go.AddComponent<TrackObject>();
}

static const bool kRegTrackObject = engine::ComponentRegistry::Declare<TrackObject>("TrackObject");
static const bool kRegFlag = engine::ComponentRegistry::Declare<FlagObject>("FlagObject");

} // namespace game
