/*
 * Looks up the layer numbers while the singleton is being constructed, so layer names must be
 * known to the engine before the first Init or Instance call; a name added afterwards is not
 * picked up.
 */
#include "game/common/Layers.h"

#include "engine/assets/LayerNames.h"
#include "engine/core/Log.h"
#include "engine/core/Singletons.h"

namespace game {
namespace {
int Resolve(const char* name) {
    const int layer = engine::LayerNames::NameToLayer(name);
    // A failed lookup is only logged, so the negative number still reaches the field.
    if (layer < 0) engine::Log::Error("Could not find layer '", name, "'.");
    return layer;
}
} // namespace

Layers::Layers()
    : Default(Resolve("Default")), HitBounceOnly(Resolve("HitBounceOnly")),
      KeepOnHelmet(Resolve("KeepOnHelmet")), _3DGUI(Resolve("3DGUI")), CELEBRATION(Resolve("CELEBRATION")),
      _2DGUI(Resolve("2DGUI")), _2DOVERLAY(Resolve("2DOVERLAY")), HIT(Resolve("Hit")) {}

Layers& Layers::Instance() {
    return engine::Singleton<Layers>::Instance();
}

void Layers::Init() {
    Instance();
}

} // namespace game
