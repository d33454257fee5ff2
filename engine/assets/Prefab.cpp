/*
 * Builds trees of game objects from JSON prefabs, which may include other prefabs. Documents are
 * parsed once and cached, then walked recursively: each node creates its object or instantiates a
 * nested prefab, applies its own settings on top, builds its children and finally adds its
 * components. References between objects are queued during the walk and bound after the whole tree
 * exists, still inside the scene's construction bracket. Bad data is reported and skipped, so the
 * rest of the tree still loads.
 */
#include "engine/assets/Prefab.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/LayerNames.h"
#include "engine/assets/Resources.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

#include <map>

namespace engine {
namespace {

std::map<std::string, std::shared_ptr<const nlohmann::json>>& PrefabCache() {
    static std::map<std::string, std::shared_ptr<const nlohmann::json>> cache;
    return cache;
}

// State for building one prefab document. Each nested prefab gets its own Builder, so its warnings
// name its own file and its reference paths start at its own root.
struct Builder {
    std::string file;
    GameObject* root = nullptr;
    std::vector<std::function<void()>> deferred;
    int depth = 0;

    void Warn(const std::string& path, const std::string& what) {
        Log::Warning(file, ": object \"", path, "\": ", what);
    }

    // Keys that are absent leave the transform alone, so a node that includes a prefab overrides
    // only what it names. The context carries no root or self because these values never resolve
    // paths.
    void ApplyTransform(GameObject* go, const nlohmann::json& node, const std::string& path) {
        FieldContext ctx;
        ctx.file = file;
        ctx.objectPath = path;
        ctx.deferred = &deferred;
        if (auto it = node.find("position"); it != node.end()) {
            ctx.field = "position";
            Vector3 p{0.0f};
            if (FieldCodec<Vector3>::Read(*it, p, ctx)) go->transform().SetLocalPosition(p);
        }
        if (auto it = node.find("rotation"); it != node.end()) {
            ctx.field = "rotation";
            Quaternion q = QuaternionIdentity;
            if (FieldCodec<Quaternion>::Read(*it, q, ctx)) go->transform().SetLocalRotation(q);
        }
        if (auto it = node.find("scale"); it != node.end()) {
            ctx.field = "scale";
            // The 1 is not a fallback for single axes: {"y": 2} reads as (0, 2, 0).
            Vector3 s{1.0f};
            if (FieldCodec<Vector3>::Read(*it, s, ctx)) go->transform().SetLocalScale(s);
        }
    }

    void ApplyHeader(GameObject* go, const nlohmann::json& node, const std::string& path) {
        if (auto it = node.find("name"); it != node.end()) {
            if (it->is_string())
                go->name = it->get<std::string>();
            else
                Warn(path, "\"name\" must be a string");
        }
        if (auto it = node.find("tag"); it != node.end()) {
            if (it->is_string())
                go->tag = it->get<std::string>();
            else
                Warn(path, "\"tag\" must be a string");
        }
        if (auto it = node.find("layer"); it != node.end()) {
            // Compared as 64 bits: a huge number must not wrap into a valid layer.
            if (it->is_number_integer() && it->get<int64_t>() >= 0 && it->get<int64_t>() <= 31)
                go->SetLayer(static_cast<int>(it->get<int64_t>()));
            else if (it->is_string()) {
                const int layer = LayerNames::NameToLayer(it->get<std::string>());
                if (layer < 0)
                    Warn(path, "unknown layer \"" + it->get<std::string>() + "\"");
                else
                    go->SetLayer(layer);
            } else
                Warn(path, "\"layer\" must be a layer name or a number from 0 to 31");
        }
    }

    void AddComponents(GameObject* go, const nlohmann::json& node, const std::string& path) {
        auto it = node.find("components");
        if (it == node.end()) return;
        if (!it->is_array()) {
            Warn(path, "\"components\" must be a list");
            return;
        }
        for (const auto& comp : *it) {
            if (!comp.is_object() || !comp.contains("type") || !comp["type"].is_string()) {
                Warn(path, "a component needs a \"type\" name");
                continue;
            }
            const std::string typeName = comp["type"].get<std::string>();
            const ComponentType* type = ComponentRegistry::Find(typeName);
            if (!type) {
                Warn(path, "unknown component type \"" + typeName + "\"");
                continue;
            }
            Component* c = type->add(*go);
            FieldContext ctx;
            ctx.file = file;
            ctx.objectPath = path;
            ctx.root = root;
            ctx.self = go;
            ctx.deferred = &deferred;
            // The JSON library keeps object keys sorted, so fields are applied in key order, not
            // file order: "center", then "enabled", then "size".
            for (const auto& [key, value] : comp.items()) {
                if (key == "type") continue;
                ctx.field = key;
                // Handled before the field lookup, so a component cannot declare a field of its
                // own called "enabled".
                if (key == "enabled") {
                    bool on = true;
                    if (FieldCodec<bool>::Read(value, on, ctx)) c->SetEnabled(on);
                    continue;
                }
                const FieldDecl* f = type->FindField(key);
                if (!f) {
                    ctx.Warn("unknown field of " + typeName);
                    continue;
                }
                // The result can be ignored: the reader has already warned, and the component
                // stays on the object.
                f->read(*c, value, ctx);
            }
        }
    }

    // Returns nullptr only when no object was created for the node. Every exit after the depth
    // count is raised must lower it again, or later siblings would hit the limit too early.
    GameObject* Build(const nlohmann::json& node, Transform* parent, const std::string& parentPath) {
        if (!node.is_object()) {
            Warn(parentPath, "an object must be a JSON object");
            return nullptr;
        }
        // The top object is level 1, so level 64 is still built and level 65 is refused.
        if (++depth > 64) {
            Warn(parentPath, "objects nest deeper than 64 levels (a prefab including itself?)");
            --depth;
            return nullptr;
        }
        GameObject* go = nullptr;
        // Read with a type test first: json::value throws on a name of another kind, and nothing
        // may throw out of loading data. ApplyHeader reports the bad name.
        const auto nameIt = node.find("name");
        const std::string name =
            nameIt != node.end() && nameIt->is_string() ? nameIt->get<std::string>() : "GameObject";
        // Used in warnings only. A node that includes a prefab without giving a name shows as
        // "GameObject" here, while the object keeps the nested prefab's name.
        const std::string path = parentPath.empty() ? name : parentPath + "/" + name;
        auto prefabIt = node.find("prefab");
        if (prefabIt != node.end() && !prefabIt->is_string()) {
            Warn(path, "\"prefab\" must be a prefab path");
            prefabIt = node.end();
        }
        if (auto it = prefabIt; it != node.end()) {
            auto nested = Prefab::Load(it->get<std::string>());
            if (!nested) {
                Warn(path, "cannot read prefab \"" + it->get<std::string>() + "\"");
                --depth;
                return nullptr;
            }
            // The nested prefab's own references resolve against its own root.
            Builder inner;
            inner.file = it->get<std::string>();
            // Carrying the depth over is what stops a prefab that includes itself: a node at level
            // 3 puts the nested root at level 4, and so on up to the limit.
            inner.depth = depth;
            go = inner.BuildRoot(*nested, parent);
            // Handed up rather than run here, so that they are bound with all the others at the
            // end. Each closure holds its own context, so it still resolves against the inner root
            // after `inner` is gone.
            for (auto& d : inner.deferred)
                deferred.push_back(std::move(d));
            if (!go) {
                --depth;
                return nullptr;
            }
        } else {
            go = Scene::Current().CreateGameObject(name, parent);
        }
        // Only the first object gets here with no root. It must be set before the children are
        // built, since their components copy it into their contexts.
        if (!root) root = go;
        ApplyHeader(go, node, path);
        ApplyTransform(go, node, path);
        // Children before components: component references into the subtree are deferred anyway,
        // but Awake-time lookups by path then see the whole tree.
        if (auto it = node.find("children"); it != node.end()) {
            if (!it->is_array())
                Warn(path, "\"children\" must be a list");
            else
                for (const auto& child : *it)
                    Build(child, &go->transform(), path);
        }
        AddComponents(go, node, path);
        // Comes after children and components, so the object is fully populated when its active
        // state changes. Without the key, a nested prefab keeps its own state.
        if (auto it = node.find("active"); it != node.end()) {
            if (it->is_boolean())
                go->SetActive(it->get<bool>());
            else
                Warn(path, "\"active\" must be true or false");
        }
        --depth;
        return go;
    }

    GameObject* BuildRoot(const nlohmann::json& node, Transform* parent) {
        root = nullptr;
        return Build(node, parent, "");
    }
};

} // namespace

// Failures are not cached, so a missing or broken prefab is read and reported again on each
// request, and can load once the file is corrected.
std::shared_ptr<const nlohmann::json> Prefab::Load(const std::string& resourcePath) {
    auto& cache = PrefabCache();
    if (auto it = cache.find(resourcePath); it != cache.end()) return it->second;
    const auto text = Resources::LoadText(resourcePath);
    if (!text) {
        Log::Warning("Prefab \"", resourcePath, "\" not found under ", Resources::DataDir());
        return nullptr;
    }
    auto doc = nlohmann::json::parse(*text, nullptr, false);
    if (doc.is_discarded()) {
        Log::Warning("Prefab \"", resourcePath, "\" is not valid JSON");
        return nullptr;
    }
    auto shared = std::make_shared<const nlohmann::json>(std::move(doc));
    cache[resourcePath] = shared;
    return shared;
}

// Documents still held through a shared_ptr, such as one being instantiated, outlive the clearing.
void Prefab::ClearCache() {
    PrefabCache().clear();
}

GameObject* InstantiateJson(const nlohmann::json& object, const std::string& file, Transform* parent) {
    Scene& scene = Scene::Current();
    Builder b;
    b.file = file;
    scene.BeginConstruction();
    GameObject* root = b.BuildRoot(object, parent);
    // References are bound before construction finishes, so that step sees them set. A queued
    // function must not defer another one, because that would grow the vector during this loop.
    for (auto& d : b.deferred)
        d();
    // Also called when the build failed and root is nullptr, so every BeginConstruction is
    // matched.
    scene.FinishConstruction(root);
    return root;
}

GameObject* Instantiate(const std::string& prefabPath, Transform* parent) {
    auto doc = Prefab::Load(prefabPath);
    // Leaves before the scene is touched; `doc` otherwise keeps the JSON alive for the whole
    // build.
    if (!doc) return nullptr;
    return InstantiateJson(*doc, prefabPath, parent);
}

} // namespace engine
