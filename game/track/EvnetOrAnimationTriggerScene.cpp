// The render side of EvnetOrAnimationTrigger: its scene data (the pairs name particle systems)
// and starting the particles.

#include "engine/anim/Animation.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/render/ParticleSystem.h"
#include "game/common/AudioClipInfoField.h"
#include "game/track/EvnetOrAnimationTrigger.h"

namespace engine {
// Reads one entry of the "pairs" field. A key that is absent leaves its member at the default from
// TriggerPair, so a pair with no "delay" gets 0 and one with no "anim" gets the fallback in Awake.
template <> struct FieldCodec<game::TriggerPair> {
    static bool Read(const nlohmann::json& j, game::TriggerPair& v, FieldContext& ctx) {
        if (!j.is_object()) {
            ctx.Warn(std::string("expected a trigger pair object, got ") + detail::JsonKind(j));
            return false;
        }
        // The results of the member reads are not passed on: one bad member does not reject the
        // whole pair.
        if (j.contains("triggerObject"))
            FieldCodec<GameObject*>::Read(j["triggerObject"], v.triggerObject, ctx);
        if (j.contains("anim")) FieldCodec<Animation*>::Read(j["anim"], v.anim, ctx);
        if (j.contains("animClip")) FieldCodec<std::string>::Read(j["animClip"], v.animClip, ctx);
        if (j.contains("delay")) FieldCodec<float>::Read(j["delay"], v.delay, ctx);
        if (j.contains("sound")) FieldCodec<game::AudioClipInfo>::Read(j["sound"], v.sound, ctx);
        if (j.contains("pses")) FieldCodec<std::vector<ParticleSystem*>>::Read(j["pses"], v.pses, ctx);
        return true;
    }
};
} // namespace engine

namespace game {

void EvnetOrAnimationTrigger::CaptureParticles(const std::vector<engine::ParticleSystem*>& from,
                                               std::vector<engine::Handle<engine::Object>>& to) {
    // Clearing keeps the capacity that Preload reserved. Null entries are dropped, so positions
    // here need not match those in pses.
    to.clear();
    for (engine::ParticleSystem* p : from)
        if (p) to.emplace_back(static_cast<engine::Object*>(p));
}

// The cast down from Object holds because CaptureParticles stores nothing but particle systems; a
// handle that yields null is skipped.
void EvnetOrAnimationTrigger::PlayParticles(const std::vector<engine::Handle<engine::Object>>& particles) {
    for (const auto& h : particles)
        if (auto* p = static_cast<engine::ParticleSystem*>(h.Get())) p->Play();
}

// Runs during static initialisation; reading "pairs" relies on the codec above.
static const bool kEvnetOrAnimationTriggerSceneRegistered =
    engine::ComponentRegistry::Declare<EvnetOrAnimationTrigger>("EvnetOrAnimationTrigger")
        .Field("pairs", &EvnetOrAnimationTrigger::pairs);

} // namespace game
