/*
 * Maps type names to the factories and field readers used when prefabs are built, and turns JSON
 * values into numbers, rotations and object references. Declarations fill one process-wide table;
 * the loader then looks a type up by name and calls its readers with a FieldContext that says
 * where the data came from. Plain values are written at once. References given as paths are only
 * queued through the context, because the object they name may not have been built yet.
 */
#include "engine/assets/ComponentRegistry.h"

#include <cmath>
#include <limits>

namespace engine {
namespace {
std::map<std::string, std::unique_ptr<ComponentType>, std::less<>>& Types() {
    static std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> types;
    return types;
}
} // namespace

ComponentType& ComponentRegistry::Add(const char* typeName) {
    auto& types = Types();
    // operator[] makes an empty slot for a new name, so a filled one means a repeat. Each type
    // lives on the heap, so the returned reference stays valid while the map grows.
    auto& slot = types[typeName];
    if (slot) Log::Warning("Component type \"", typeName, "\" declared twice; the last declaration wins");
    slot = std::make_unique<ComponentType>();
    slot->name = typeName;
    return *slot;
}

const ComponentType* ComponentRegistry::Find(std::string_view typeName) {
    auto& types = Types();
    auto it = types.find(typeName);
    return it == types.end() ? nullptr : it->second.get();
}

std::vector<std::string> ComponentRegistry::TypeNames() {
    std::vector<std::string> out;
    for (const auto& [name, _] : Types())
        out.push_back(name);
    return out;
}

void FieldContext::Warn(std::string_view what) const {
    Log::Warning(file, ": object \"", objectPath, "\", field \"", field, "\": ", what);
}

// "./Head" searches for "Head" below self; "../Sibling" does not begin with "./", so it is
// searched from the root.
GameObject* FieldContext::ResolvePath(const std::string& path) const {
    if (!root) return nullptr;
    if (path.empty() || path == ".") return root;
    if (path.rfind("./", 0) == 0) {
        Transform* t = self ? self->transform().Find(path.substr(2)) : nullptr;
        return t ? t->gameObject() : nullptr;
    }
    Transform* t = root->transform().Find(path);
    return t ? t->gameObject() : nullptr;
}

namespace detail {
const char* JsonKind(const nlohmann::json& j) {
    switch (j.type()) {
    case nlohmann::json::value_t::null:
        return "null";
    case nlohmann::json::value_t::boolean:
        return "a boolean";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
        return "a number";
    case nlohmann::json::value_t::string:
        return "a string";
    case nlohmann::json::value_t::array:
        return "a list";
    case nlohmann::json::value_t::object:
        return "an object";
    default:
        return "an unreadable value";
    }
}

// A float component from JSON: false for a value no float holds (1e300 would be undefined to convert).
bool ToFloat(const nlohmann::json& j, float& out) {
    const double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max()))
        return false;
    out = static_cast<float>(d);
    return true;
}

// `out` needs room for n floats, n being at most 4, and must be zeroed beforehand if an object may
// arrive: {"y": 2} writes out[1] alone. On false, earlier entries may already be written, so
// callers read into a local array and copy it only on success.
bool ReadFloats(const nlohmann::json& j, float* out, int n, FieldContext& ctx) {
    static const char* const kAxes[4] = {"x", "y", "z", "w"};
    if (j.is_array() && static_cast<int>(j.size()) == n) {
        for (int i = 0; i < n; ++i) {
            if (!j[static_cast<size_t>(i)].is_number()) {
                ctx.Warn("expected " + std::to_string(n) + " numbers");
                return false;
            }
            if (!ToFloat(j[static_cast<size_t>(i)], out[i])) {
                ctx.Warn("the number " + j[static_cast<size_t>(i)].dump() + " is out of range");
                return false;
            }
        }
        return true;
    }
    if (j.is_object()) {
        for (int i = 0; i < n; ++i) {
            auto it = j.find(kAxes[i]);
            if (it == j.end()) continue; // a missing axis is 0
            if (!it->is_number()) {
                ctx.Warn(std::string("axis ") + kAxes[i] + " is not a number");
                return false;
            }
            if (!ToFloat(*it, out[i])) {
                ctx.Warn(std::string("axis ") + kAxes[i] + " is out of range");
                return false;
            }
        }
        return true;
    }
    ctx.Warn("expected a list of " + std::to_string(n) + " numbers, got " + JsonKind(j));
    return false;
}
} // namespace detail

bool FieldCodec<Quaternion>::Read(const nlohmann::json& j, Quaternion& q, FieldContext& ctx) {
    if (j.is_array() && j.size() == 4) {
        float f[4];
        if (!detail::ReadFloats(j, f, 4, ctx)) return false;
        // The list is ordered x, y, z, w but the constructor takes w first: [0, 0, 0, 2] gives w =
        // 2, normalised to w = 1.
        q = glm::normalize(Quaternion(f[3], f[0], f[1], f[2]));
        return true;
    }
    float e[3] = {};
    if (!detail::ReadFloats(j, e, 3, ctx)) return false;
    q = Euler(e[0], e[1], e[2]);
    return true;
}

bool detail::ReadReference(const nlohmann::json& j, FieldContext& ctx, const char* what,
                           std::function<bool(GameObject*)> bind) {
    if (j.is_null()) {
        // An explicit null is a valid value, so bind's result is ignored and no warning follows.
        bind(nullptr);
        return true;
    }
    if (!j.is_string()) {
        ctx.Warn(std::string("expected an object path, got ") + JsonKind(j));
        return false;
    }
    const std::string path = j.get<std::string>();
    // The caller keeps changing ctx.field and drops ctx before the queue runs, so the closure owns
    // a copy.
    FieldContext copy = ctx;
    ctx.Defer([copy, path, what, bind = std::move(bind)] {
        if (!bind(copy.ResolvePath(path))) copy.Warn(std::string("no ") + what + " at \"" + path + "\"");
    });
    return true;
}

bool FieldCodec<GameObject*>::Read(const nlohmann::json& j, GameObject*& v, FieldContext& ctx) {
    // The queued closure writes through this address, so the field must stay in place until then.
    // A path that finds nothing replaces the field's default with nullptr.
    GameObject** target = &v;
    return detail::ReadReference(j, ctx, "object", [target](GameObject* go) {
        *target = go;
        return go != nullptr;
    });
}

bool FieldCodec<Transform*>::Read(const nlohmann::json& j, Transform*& v, FieldContext& ctx) {
    Transform** target = &v;
    return detail::ReadReference(j, ctx, "object", [target](GameObject* go) {
        *target = go ? &go->transform() : nullptr;
        return go != nullptr;
    });
}

} // namespace engine
