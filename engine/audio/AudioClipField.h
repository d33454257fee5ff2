#pragma once
// Scene data names a clip by the name it is registered under (AudioClip::Named).

#include "engine/assets/ComponentRegistry.h"
#include "engine/audio/AudioClip.h"

namespace engine {

template <> struct FieldCodec<std::shared_ptr<AudioClip>> {
    static bool Read(const nlohmann::json& j, std::shared_ptr<AudioClip>& v, FieldContext& ctx) {
        if (j.is_null()) {
            v.reset();
            return true;
        }
        if (!j.is_string()) {
            ctx.Warn(std::string("expected a clip name, got ") + detail::JsonKind(j));
            return false;
        }
        v = AudioClip::Named(j.get<std::string>());
        return v != nullptr;
    }
};

} // namespace engine
