#pragma once
// A clip of keyframe curves on the local position, rotation (Euler degrees) and scale of the
// objects of a rigid hierarchy, addressed by their path below the animated object.
// Clips are shared, read-only data: load them once (AnimationClip::Load) and hand the same clip to
// every Animation that uses it. The file format is described in docs/animation-format.md.

#include "engine/core/Curve.h"
#include "engine/core/Enum.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// What a clip does past its end: stop, start again, run back and forth, or hold the last pose.
RW_ENUM(WrapMode, Once, Loop, PingPong, ClampForever)

/// The transform value a curve drives. Rotations are keyed as Euler degrees (z, then x, then y).
RW_ENUM(AnimProperty, localPosition, localEulerAngles, localScale)

struct AnimationCurveBinding {
    std::string path; ///< "" is the animated object itself, "Body/ArmL" a child below it
    AnimProperty property = AnimProperty::localPosition;
    Curve curve;
};

class AnimationClip {
public:
    explicit AnimationClip(std::string clipName = {}) : name(std::move(clipName)) {}

    std::string name;
    WrapMode wrapMode = WrapMode::Once;

    /// Seconds: the time of the last key over every curve (0 for a clip without keys).
    float length() const { return length_; }
    const std::vector<AnimationCurveBinding>& curves() const { return curves_; }

    /// Adds a key (smooth tangents) to the curve of `path` and `property`, creating the curve.
    void AddKey(std::string_view path, AnimProperty property, float time, const Vector3& value);
    /// Adds a complete curve.
    void AddCurve(std::string path, AnimProperty property, Curve curve);

    /// Clip-local time for a playing time, after the wrap mode.
    float WrapTime(float time, WrapMode mode) const;

    /// Parses a clip document. `source` names the file in log lines. Bad curves and keys are
    /// reported and skipped; nullptr when the text is not a clip at all.
    static std::shared_ptr<AnimationClip> Parse(std::string_view json, const std::string& name,
                                                const std::string& source);
    /// The clip "Animations/<name>" of the data directory, loaded on first use and shared after.
    /// A missing or unreadable file is logged once and gives nullptr.
    static std::shared_ptr<const AnimationClip> Load(const std::string& name);

private:
    AnimationCurveBinding& Binding(std::string_view path, AnimProperty property);
    void RefreshLength();

    std::vector<AnimationCurveBinding> curves_;
    float length_ = 0.0f;
};

} // namespace engine
