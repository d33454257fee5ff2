#pragma once
// Scene data of an effect: {"Clip": "coin", "minPitch": 0.9, "maxPitch": 1.1, "minVolume": 0.5,
// "maxVolume": 0.7, "Rollof": "Linear"}; every field but the clip keeps its default when absent.

#include "engine/audio/AudioClipField.h"
#include "game/common/AudioClipInfo.h"

namespace engine {

template <> struct FieldCodec<game::AudioClipInfo> {
    static bool Read(const nlohmann::json& j, game::AudioClipInfo& v, FieldContext& ctx) {
        if (!j.is_object()) {
            ctx.Warn(std::string("expected an audio clip description, got ") + detail::JsonKind(j));
            return false;
        }
        bool ok = true;
        if (j.contains("Clip")) ok &= FieldCodec<std::shared_ptr<AudioClip>>::Read(j["Clip"], v.Clip, ctx);
        if (j.contains("minPitch")) ok &= FieldCodec<float>::Read(j["minPitch"], v.minPitch, ctx);
        if (j.contains("maxPitch")) ok &= FieldCodec<float>::Read(j["maxPitch"], v.maxPitch, ctx);
        if (j.contains("minVolume")) ok &= FieldCodec<float>::Read(j["minVolume"], v.minVolume, ctx);
        if (j.contains("maxVolume")) ok &= FieldCodec<float>::Read(j["maxVolume"], v.maxVolume, ctx);
        if (j.contains("Rollof")) ok &= FieldCodec<AudioRolloffMode>::Read(j["Rollof"], v.Rollof, ctx);
        return ok;
    }
};

} // namespace engine
