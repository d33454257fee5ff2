/*
 * Builds animation clips from JSON text and maps a playback time onto a clip's length. Load looks
 * a name up in a shared library and, on a miss, reads the text and hands it to Parse. Parse checks
 * each curve, sorts its keys and stores it through AddCurve, which also brings the clip's length
 * up to date. WrapTime relies on that length, so the methods that add keys or curves finish with
 * RefreshLength. Loaded clips are shared as const, so per-player settings such as the wrap mode
 * are copied into AnimationState instead of being changed here.
 */
#include "engine/anim/AnimationClip.h"

#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Singletons.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <unordered_map>

namespace engine {
namespace {

// Loaded clips by name; a failed load is remembered as nullptr so it is reported once.
struct ClipLibrary {
    std::unordered_map<std::string, std::shared_ptr<const AnimationClip>> clips;
};

// Linear interpolation expressed as Hermite tangents: each segment's two tangents are its slope.
void MakeLinear(KeyframeCurve& c, const std::vector<std::pair<float, float>>& keys) {
    // Keys must already be in time order. For keys (0, 0), (2, 4), (3, 4) the middle key gets an
    // incoming tangent of 2 and an outgoing tangent of 0, so the curve bends sharply there instead
    // of easing through.
    const size_t n = keys.size();
    auto slope = [&](size_t a, size_t b) {
        const float dt = keys[b].first - keys[a].first;
        // Two keys at the same time would divide by zero, so their slope is taken as 0.
        return dt > 0.0f ? (keys[b].second - keys[a].second) / dt : 0.0f;
    };
    for (size_t i = 0; i < n; ++i) {
        const float in = i > 0 ? slope(i - 1, i) : 0.0f;
        const float out = i + 1 < n ? slope(i, i + 1) : 0.0f;
        c.AddKey(keys[i].first, keys[i].second, in, out);
    }
}

} // namespace

// Finds the curve for this path and property, or appends an empty one, so a pair made here occurs
// once. The reference points into curves_, which a later call may grow, so callers use it at once
// and don't keep it.
AnimationCurveBinding& AnimationClip::Binding(std::string_view path, AnimProperty property) {
    for (auto& b : curves_)
        if (b.path == path && b.property == property) return b;
    curves_.push_back({std::string(path), property, {}});
    return curves_.back();
}

void AnimationClip::RefreshLength() {
    // Starts again from 0 rather than only growing, because AddCurve can replace a long curve with
    // a shorter one.
    length_ = 0.0f;
    for (const auto& b : curves_)
        if (!b.curve.empty()) length_ = std::max(length_, b.curve.maxTime());
}

void AnimationClip::AddKey(std::string_view path, AnimProperty property, float time, const Vector3& value) {
    Binding(path, property).curve.AddKey(time, value);
    RefreshLength();
}

void AnimationClip::AddCurve(std::string path, AnimProperty property, Curve curve) {
    // Replaces whatever the pair held before: when a document lists the same path and property
    // twice, the later usable curve wins.
    Binding(path, property).curve = std::move(curve);
    RefreshLength();
}

float AnimationClip::WrapTime(float time, WrapMode mode) const {
    const float len = length_;
    // Without this, a clip of no length would reach fmod with a divisor of 0 and yield NaN.
    if (len <= 0.0f) return 0.0f;
    switch (mode) {
    case WrapMode::Loop: {
        const float m = std::fmod(time, len);
        // fmod keeps the sign of the time, as when a clip plays backwards: with a length of 2,
        // -0.5 becomes 1.5. A time of exactly 2 gives 0, the start of the next round.
        return m < 0.0f ? m + len : m;
    }
    case WrapMode::PingPong: {
        // One full cycle is there and back, twice the length. With a length of 2, time 3 is one
        // second into the way back and gives 4 - 3 = 1.
        float m = std::fmod(time, 2.0f * len);
        if (m < 0.0f) m += 2.0f * len;
        return m <= len ? m : 2.0f * len - m;
    }
    case WrapMode::Once:
    case WrapMode::ClampForever:
        break;
    }
    // Both modes hold the end pose here; what sets them apart is Animation::Step, which stops a
    // Once state at its end.
    return std::clamp(time, 0.0f, len);
}

// Returns null only when the document is not an object or has no curves array. Other faults log a
// warning and cost just the field, key or curve concerned, so a clip with no curves and a length
// of 0 can come back.
std::shared_ptr<AnimationClip> AnimationClip::Parse(std::string_view text, const std::string& name,
                                                    const std::string& source) {
    using nlohmann::json;
    // The false turns exceptions off: malformed text comes back as a discarded value, tested next.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        Log::Error("Animation clip ", source, ": not a JSON object");
        return nullptr;
    }
    auto clip = std::make_shared<AnimationClip>(name);
    if (auto it = doc.find("name"); it != doc.end()) {
        if (it->is_string())
            clip->name = it->get<std::string>();
        else
            Log::Warning("Animation clip ", source, ": field \"name\" is not a string; using \"", name, "\"");
    }
    if (auto it = doc.find("wrapMode"); it != doc.end()) {
        std::optional<WrapMode> mode;
        if (it->is_string()) mode = EnumParse<WrapMode>(it->get<std::string>());
        if (mode)
            clip->wrapMode = *mode;
        else
            Log::Warning("Animation clip ", source,
                         ": field \"wrapMode\" is not one of Once, Loop, PingPong, "
                         "ClampForever; using Once");
    }
    auto curves = doc.find("curves");
    if (curves == doc.end() || !curves->is_array()) {
        Log::Error("Animation clip ", source, ": field \"curves\" is missing or not an array");
        return nullptr;
    }
    for (size_t ci = 0; ci < curves->size(); ++ci) {
        const json& c = (*curves)[ci];
        const std::string where = source + " curve " + std::to_string(ci);
        if (!c.is_object()) {
            Log::Warning("Animation clip ", where, ": not an object; skipped");
            continue;
        }
        // Stays empty when the field is absent, and Animation::Bind takes an empty path as the
        // Animation's own transform.
        std::string path;
        if (auto p = c.find("path"); p != c.end()) {
            if (!p->is_string()) {
                Log::Warning("Animation clip ", where, ": field \"path\" is not a string; skipped");
                continue;
            }
            path = p->get<std::string>();
        }
        std::optional<AnimProperty> prop;
        if (auto p = c.find("property"); p != c.end() && p->is_string())
            prop = EnumParse<AnimProperty>(p->get<std::string>());
        if (!prop) {
            Log::Warning("Animation clip ", where,
                         ": field \"property\" is not one of localPosition, "
                         "localEulerAngles, localScale; skipped");
            continue;
        }
        bool linear = false;
        if (auto p = c.find("interpolation"); p != c.end()) {
            // A value that is not a string becomes empty text, so it lands in the same warning as
            // an unknown mode.
            const std::string mode = p->is_string() ? p->get<std::string>() : std::string();
            if (mode == "linear")
                linear = true;
            else if (mode != "smooth")
                Log::Warning("Animation clip ", where,
                             ": field \"interpolation\" is not smooth or linear; "
                             "using smooth");
        }
        auto keys = c.find("keys");
        if (keys == c.end() || !keys->is_array()) {
            Log::Warning("Animation clip ", where, ": field \"keys\" is missing or not an array; skipped");
            continue;
        }
        std::vector<std::pair<float, Vector3>> good;
        for (size_t ki = 0; ki < keys->size(); ++ki) {
            const json& k = (*keys)[ki];
            bool ok = k.is_array() && k.size() == 4;
            // Stops at the first bad element, and ok already guarantees four of them, so the
            // conversions here and below only touch numbers.
            for (size_t i = 0; ok && i < 4; ++i)
                ok = k[i].is_number() && std::isfinite(k[i].get<double>());
            if (ok) ok = k[0].get<double>() >= 0.0;
            if (!ok) {
                Log::Warning("Animation clip ", where, " key ", ki,
                             ": not [time >= 0, x, y, z] with finite numbers; skipped");
                continue;
            }
            good.push_back(
                {k[0].get<float>(), Vector3(k[1].get<float>(), k[2].get<float>(), k[3].get<float>())});
        }
        if (good.empty()) {
            Log::Warning("Animation clip ", where, ": no usable keys; skipped");
            continue;
        }
        // Stable, so keys with equal times stay in document order. MakeLinear needs the sorting
        // for its slopes.
        std::stable_sort(good.begin(), good.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        Curve curve;
        if (linear) {
            for (int axis = 0; axis < 3; ++axis) {
                std::vector<std::pair<float, float>> k1;
                for (const auto& [t, v] : good)
                    k1.push_back({t, v[axis]});
                MakeLinear(axis == 0 ? curve.x : (axis == 1 ? curve.y : curve.z), k1);
            }
            // Curve tracks its key span only through its own AddKey; rebuild that span.
            Curve spanned;
            // The zero tangents are placeholders: the three axis curves are overwritten just
            // below, and only the key span is kept.
            for (const auto& [t, v] : good)
                spanned.AddKey(t, v, Vector3(0.0f), Vector3(0.0f));
            spanned.x = curve.x;
            spanned.y = curve.y;
            spanned.z = curve.z;
            curve = std::move(spanned);
        } else {
            for (const auto& [t, v] : good)
                curve.AddKey(t, v);
        }
        clip->AddCurve(std::move(path), *prop, std::move(curve));
    }
    if (clip->curves().empty()) Log::Warning("Animation clip ", source, ": no usable curves");
    return clip;
}

std::shared_ptr<const AnimationClip> AnimationClip::Load(const std::string& name) {
    auto& lib = Singleton<ClipLibrary>::Instance().clips;
    if (auto it = lib.find(name); it != lib.end()) return it->second;
    const std::string resource = "Animations/" + name;
    std::shared_ptr<const AnimationClip> clip;
    if (auto text = Resources::LoadText(resource))
        clip = Parse(*text, name, "\"" + resource + "\"");
    else
        Log::Error("Animation clip \"", resource, "\" not found");
    // Filed under the name asked for, not clip->name, which the document may have changed; the
    // next lookup uses the same requested name.
    lib.emplace(name, clip);
    return clip;
}

} // namespace engine
