#pragma once
// Shaders are chosen by name on a material; the GL backend owns the programs. Global shader
// properties (the sky's "_Distort") are visible to every material that does not set its own.

#include "engine/render/Color.h"

#include <string>
#include <string_view>

namespace engine {

/// The built-in shaders. A material naming anything else is drawn with "Lit" and a warning.
namespace Shaders {
inline constexpr const char* Lit = "Lit";     ///< one directional light, ambient, distance fog
inline constexpr const char* Fade = "Fade";   ///< lit, alpha-blended by "_Color".a (track fade-in)
inline constexpr const char* Unlit = "Unlit"; ///< texture × colour × vertex colour
inline constexpr const char* Transparent = "UnlitTransparent";
inline constexpr const char* Sky = "Sky"; ///< "_MainTex" tinted toward "_Color" by "_TintValue"
inline constexpr const char* Additive = "ParticleAdditive";
inline constexpr const char* UI = "UI"; ///< the 2D pass
bool IsKnown(std::string_view name);
} // namespace Shaders

/// Render queues: lower draws first. Opaque < 2500 ≤ transparent (sorted back to front).
namespace RenderQueue {
inline constexpr int Background = 1000;
inline constexpr int Geometry = 2000;
inline constexpr int Transparent = 3000;
inline constexpr int Overlay = 4000;
} // namespace RenderQueue

class Shader {
public:
    static void SetGlobalVector(std::string_view name, const Vector4& v);
    static void SetGlobalColor(std::string_view name, const Color& c) { SetGlobalVector(name, c); }
    static void SetGlobalFloat(std::string_view name, float v) { SetGlobalVector(name, Vector4(v, 0, 0, 0)); }
    /// Zero when never set.
    static Vector4 GetGlobalVector(std::string_view name);
    static float GetGlobalFloat(std::string_view name) { return GetGlobalVector(name).x; }
    static bool HasGlobal(std::string_view name);
    static void ClearGlobals();
};

} // namespace engine
