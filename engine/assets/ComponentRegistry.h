#pragma once
// Component types known to the scene loader: one declaration per component gives its type name,
// its factory and its data fields. Declare it in the component's .cpp:
//
//   static const bool kRegistered = engine::ComponentRegistry::Declare<BoxCollider>("BoxCollider")
//       .Field("center", &BoxCollider::center)
//       .Field("size", &BoxCollider::size);
//
// Fields keep their in-class defaults unless the data names them. Supported field types: bool,
// integers, float, double, std::string, Vector2/3/4, Quaternion (Euler degrees [x, y, z] or
// [x, y, z, w]), RW_ENUM enumerations (member name or number), std::vector of any of these, and
// references: GameObject*, Transform* and pointers to components, written as paths relative to the
// prefab root ("" is the root itself, "Body/Head" a descendant, "../Sibling" walks up).

#include "engine/core/Enum.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

/// What a field reader may need while a prefab is being built.
class FieldContext {
public:
    std::string file;       ///< resource the data came from, for warnings
    std::string objectPath; ///< path of the object inside the prefab, for warnings
    std::string field;      ///< field being read, for warnings
    GameObject* root = nullptr;
    GameObject* self = nullptr;

    /// Reports a bad value as a warning naming the file, the object and the field.
    void Warn(std::string_view what) const;
    /// Runs after the whole tree exists (references to objects built later).
    void Defer(std::function<void()> fn) { deferred->push_back(std::move(fn)); }
    /// Resolves a reference path relative to the prefab root (or relative to self with "./").
    GameObject* ResolvePath(const std::string& path) const;

    std::vector<std::function<void()>>* deferred = nullptr;
};

template <class V, class = void> struct FieldCodec; // specialisations below

struct FieldDecl {
    std::string name;
    /// Reads json into the component; returns false (after warning) when the value is of the wrong kind.
    std::function<bool(Component&, const nlohmann::json&, FieldContext&)> read;
};

struct ComponentType {
    std::string name;
    std::function<Component*(GameObject&)> add;
    std::vector<FieldDecl> fields;
    const FieldDecl* FindField(std::string_view n) const {
        for (const auto& f : fields)
            if (f.name == n) return &f;
        return nullptr;
    }
};

template <class T> class ComponentDecl {
public:
    explicit ComponentDecl(ComponentType* type) : type_(type) {}

    /// A public data member of T (or of one of its bases).
    template <class V, class C> ComponentDecl& Field(const char* name, V C::*member) {
        static_assert(std::is_base_of_v<C, T>, "field must belong to the component or a base");
        type_->fields.push_back({name, [member](Component& c, const nlohmann::json& j, FieldContext& ctx) {
                                     T& t = static_cast<T&>(c);
                                     return FieldCodec<V>::Read(j, t.*member, ctx);
                                 }});
        return *this;
    }
    /// A field applied through a setter (for values with side effects).
    template <class V> ComponentDecl& Setter(const char* name, std::function<void(T&, const V&)> set) {
        type_->fields.push_back({name, [set](Component& c, const nlohmann::json& j, FieldContext& ctx) {
                                     V v{};
                                     if (!FieldCodec<V>::Read(j, v, ctx)) return false;
                                     set(static_cast<T&>(c), v);
                                     return true;
                                 }});
        return *this;
    }
    operator bool() const { return true; }

private:
    ComponentType* type_;
};

class ComponentRegistry {
public:
    template <class T> static ComponentDecl<T> Declare(const char* typeName) {
        static_assert(std::is_base_of_v<Component, T>, "only components can be declared");
        ComponentType& t = Add(typeName);
        t.add = [](GameObject& go) -> Component* { return go.AddComponent<T>(); };
        return ComponentDecl<T>(&t);
    }
    static const ComponentType* Find(std::string_view typeName);
    static std::vector<std::string> TypeNames();

private:
    static ComponentType& Add(const char* typeName);
};

// ---- Field codecs ----

namespace detail {
const char* JsonKind(const nlohmann::json& j);
bool ReadFloats(const nlohmann::json& j, float* out, int n, FieldContext& ctx);
/// Reads an object path (or null) and calls `bind` with the object it names once the tree is built;
/// `what` names the kind of target in the warning when nothing is found there.
bool ReadReference(const nlohmann::json& j, FieldContext& ctx, const char* what,
                   std::function<bool(GameObject*)> bind);
} // namespace detail

template <> struct FieldCodec<bool> {
    static bool Read(const nlohmann::json& j, bool& v, FieldContext& ctx) {
        if (!j.is_boolean()) {
            ctx.Warn(std::string("expected true or false, got ") + detail::JsonKind(j));
            return false;
        }
        v = j.get<bool>();
        return true;
    }
};

template <class V> struct FieldCodec<V, std::enable_if_t<std::is_integral_v<V> && !std::is_same_v<V, bool>>> {
    static bool Read(const nlohmann::json& j, V& v, FieldContext& ctx) {
        // Every number is range-checked before it is converted: a value the field cannot hold
        // would wrap (or, from a float, be undefined) instead of being reported.
        if (j.is_number_unsigned()) {
            const uint64_t u = j.get<uint64_t>();
            if (u <= static_cast<uint64_t>(std::numeric_limits<V>::max())) {
                v = static_cast<V>(u);
                return true;
            }
        } else if (j.is_number_integer()) {
            const int64_t i = j.get<int64_t>();
            if (InRange(static_cast<long double>(i))) {
                v = static_cast<V>(i);
                return true;
            }
        } else if (j.is_number_float()) {
            const double d = j.get<double>();
            if (std::isfinite(d) && std::trunc(d) == d && InRange(static_cast<long double>(d))) {
                v = static_cast<V>(d);
                return true;
            }
            if (!(std::isfinite(d) && std::trunc(d) == d)) {
                ctx.Warn("expected a whole number, got a number with a fraction");
                return false;
            }
        } else {
            ctx.Warn(std::string("expected a whole number, got ") + detail::JsonKind(j));
            return false;
        }
        ctx.Warn("the number " + j.dump() + " is out of range (" +
                 std::to_string(std::numeric_limits<V>::min()) + " to " +
                 std::to_string(std::numeric_limits<V>::max()) + ")");
        return false;
    }
    static bool InRange(long double x) {
        return x >= static_cast<long double>(std::numeric_limits<V>::min()) &&
               x <= static_cast<long double>(std::numeric_limits<V>::max());
    }
};

template <class V> struct FieldCodec<V, std::enable_if_t<std::is_floating_point_v<V>>> {
    static bool Read(const nlohmann::json& j, V& v, FieldContext& ctx) {
        if (!j.is_number()) {
            ctx.Warn(std::string("expected a number, got ") + detail::JsonKind(j));
            return false;
        }
        const double d = j.get<double>();
        if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<V>::max())) {
            ctx.Warn("the number " + j.dump() + " is out of range");
            return false;
        }
        v = static_cast<V>(d);
        return true;
    }
};

template <> struct FieldCodec<std::string> {
    static bool Read(const nlohmann::json& j, std::string& v, FieldContext& ctx) {
        if (!j.is_string()) {
            ctx.Warn(std::string("expected a string, got ") + detail::JsonKind(j));
            return false;
        }
        v = j.get<std::string>();
        return true;
    }
};

template <int N> struct VectorCodec {
    template <class V> static bool Read(const nlohmann::json& j, V& v, FieldContext& ctx) {
        float f[4] = {};
        if (!detail::ReadFloats(j, f, N, ctx)) return false;
        for (int i = 0; i < N; ++i)
            v[i] = f[i];
        return true;
    }
};
template <> struct FieldCodec<Vector2> : VectorCodec<2> {};
template <> struct FieldCodec<Vector3> : VectorCodec<3> {};
template <> struct FieldCodec<Vector4> : VectorCodec<4> {};

template <> struct FieldCodec<Quaternion> {
    static bool Read(const nlohmann::json& j, Quaternion& q, FieldContext& ctx);
};

template <class E> struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E> && HasEnumTable<E>::value>> {
    static bool Read(const nlohmann::json& j, E& v, FieldContext& ctx) {
        if (j.is_string()) {
            if (auto e = EnumParse<E>(j.get<std::string>())) {
                v = *e;
                return true;
            }
            ctx.Warn("\"" + j.get<std::string>() + "\" is not a member of " + EnumTableOf<E>().typeName);
            return false;
        }
        if (j.is_number_integer()) {
            v = static_cast<E>(j.get<int>());
            return true;
        }
        ctx.Warn(std::string("expected a member name of ") + EnumTableOf<E>().typeName + ", got " +
                 detail::JsonKind(j));
        return false;
    }
};

template <class V> struct FieldCodec<std::vector<V>> {
    static bool Read(const nlohmann::json& j, std::vector<V>& v, FieldContext& ctx) {
        if (!j.is_array()) {
            ctx.Warn(std::string("expected a list, got ") + detail::JsonKind(j));
            return false;
        }
        v.clear();
        v.resize(j.size());
        const std::string field = ctx.field;
        for (size_t i = 0; i < j.size(); ++i) {
            ctx.field = field + "[" + std::to_string(i) + "]";
            // A bad element keeps its default; the rest of the list still loads.
            FieldCodec<V>::Read(j[i], v[i], ctx);
        }
        ctx.field = field;
        return true;
    }
};

template <> struct FieldCodec<GameObject*> {
    static bool Read(const nlohmann::json& j, GameObject*& v, FieldContext& ctx);
};
template <> struct FieldCodec<Transform*> {
    static bool Read(const nlohmann::json& j, Transform*& v, FieldContext& ctx);
};
template <class C> struct FieldCodec<C*, std::enable_if_t<std::is_base_of_v<Component, C>>> {
    static bool Read(const nlohmann::json& j, C*& v, FieldContext& ctx) {
        C** target = &v;
        return detail::ReadReference(j, ctx, "component", [target](GameObject* go) {
            *target = go ? go->GetComponent<C>() : nullptr;
            return *target != nullptr;
        });
    }
};

} // namespace engine
