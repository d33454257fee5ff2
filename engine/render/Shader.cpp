/*
 * Recognises the built-in shader names and keeps the global shader properties in one process-wide
 * map from name to Vector4. Colours and floats go through the same map, a float sitting in x.
 */
#include "engine/render/Shader.h"

#include "engine/core/Singletons.h"

#include <map>
#include <string>

namespace engine {

bool Shaders::IsKnown(std::string_view n) {
    return n == Lit || n == Fade || n == Unlit || n == Transparent || n == Sky || n == Additive || n == UI;
}

namespace {
struct Globals {
    // The transparent comparator lets find take a string_view without building a std::string.
    std::map<std::string, Vector4, std::less<>> values;
};
Globals& G() {
    static Globals g;
    // A static initialiser runs once, so the reset callback is registered a single time however
    // often G() is called.
    static const bool registered = [] {
        RegisterSingletonReset([] { g.values.clear(); });
        return true;
    }();
    (void)registered;
    return g;
}
} // namespace

void Shader::SetGlobalVector(std::string_view name, const Vector4& v) {
    auto& m = G().values;
    auto it = m.find(name);
    if (it == m.end())
        m.emplace(std::string(name), v);
    else
        it->second = v;
}

Vector4 Shader::GetGlobalVector(std::string_view name) {
    auto& m = G().values;
    auto it = m.find(name);
    return it == m.end() ? Vector4(0.0f) : it->second;
}

bool Shader::HasGlobal(std::string_view name) {
    return G().values.find(name) != G().values.end();
}

void Shader::ClearGlobals() {
    G().values.clear();
}

} // namespace engine
