#pragma once
// Prefabs and scenes as JSON object trees, and the loader that builds them.
//
// An object:  {"name": "Train", "tag": "Untagged", "layer": "Hit" or 8, "active": true,
//              "position": [x, y, z], "rotation": [x, y, z] (Euler degrees), "scale": [x, y, z],
//              "components": [{"type": "BoxCollider", "enabled": true, "size": [2, 3, 10]}],
//              "children": [ ...objects... ],
//              "prefab": "Prefabs/Coin"}   // optional: build that prefab here, then apply this node
// A scene:    {"name": "Merge", "objects": [ ...root objects... ]}
//
// Unknown component types or fields and values of the wrong kind are warned about (naming the file,
// the object path and the field) and skipped; the rest of the tree still loads.

#include "engine/core/GameObject.h"

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

namespace engine {

class Prefab {
public:
    /// Parsed prefab text by resource path, cached for the life of the process (nullptr when missing
    /// or unreadable, after a warning).
    static std::shared_ptr<const nlohmann::json> Load(const std::string& resourcePath);
    static void ClearCache();
};

/// Builds a fresh tree from a prefab resource ("Prefabs/Coin") under `parent` (or at the root).
/// Returns nullptr after a warning when the prefab cannot be read.
GameObject* Instantiate(const std::string& prefabPath, Transform* parent = nullptr);
/// Builds a tree from an object description; `file` names the source in warnings.
GameObject* InstantiateJson(const nlohmann::json& object, const std::string& file,
                            Transform* parent = nullptr);

} // namespace engine
