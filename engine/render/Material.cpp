/*
 * Stores a material's properties in a flat list searched by name, and derives its draw state from
 * the shader. The setters go through a lookup that adds a missing property, while the getters fall
 * back to a neutral value when there is none. Changes made through the setters raise the version,
 * so a reader can tell that something changed by comparing numbers.
 */
#include "engine/render/Material.h"

#include "engine/core/Log.h"

namespace engine {

Material::Material(std::string n, std::string shader) : name(std::move(n)) {
    SetShader(std::move(shader));
}

// Overwrites the render queue and cull mode, so custom values have to be set after this call.
// Properties that already exist keep their values across a shader change.
void Material::SetShader(std::string shader) {
    if (!Shaders::IsKnown(shader)) {
        Log::Warning("material '", name, "': unknown shader '", shader, "', drawn as Lit");
        shader = Shaders::Lit;
    }
    shader_ = std::move(shader);
    const bool transparentShader = shader_ == Shaders::Fade || shader_ == Shaders::Transparent ||
                                   shader_ == Shaders::Additive || shader_ == Shaders::UI;
    renderQueue = shader_ == Shaders::Sky
                      ? RenderQueue::Background
                      : (transparentShader ? RenderQueue::Transparent : RenderQueue::Geometry);
    cull = (shader_ == Shaders::Additive || shader_ == Shaders::UI || shader_ == Shaders::Sky)
               ? CullMode::Off
               : CullMode::Back;
    if (!HasProperty("_Color")) SetColor("_Color", Colors::white);
    if (!HasProperty("_MainTex")) SetTexture("_MainTex", nullptr);
    if (shader_ == Shaders::Sky && !HasProperty("_TintValue")) SetFloat("_TintValue", 0.0f);
    if (shader_ == Shaders::Fade) {
        // Distance band over which a far-away piece fades in (before the track swaps it to opaque).
        if (!HasProperty("_FadeNear")) SetFloat("_FadeNear", 450.0f);
        if (!HasProperty("_FadeFar")) SetFloat("_FadeFar", 900.0f);
    }
    if (shader_ == Shaders::Additive && !HasProperty("_TintColor")) SetColor("_TintColor", Colors::white);
    // The setters above have counted too: a new Lit material goes from 1 to 4, for the colour, the
    // texture and this step.
    ++version_;
}

const MaterialProperty* Material::Find(std::string_view n) const {
    for (const auto& p : properties_)
        if (p.name == n) return &p;
    return nullptr;
}

// The returned pointer is good only until the next property is added, since growing the vector can
// move its elements. The version rises before the caller writes the value.
MaterialProperty* Material::FindOrAdd(std::string_view n, MaterialPropertyType type) {
    ++version_;
    for (auto& p : properties_)
        if (p.name == n) {
            // The last setter decides the type, so a float can become a texture under the same
            // name.
            p.type = type;
            return &p;
        }
    properties_.push_back({std::string(n), type});
    return &properties_.back();
}

Color Material::GetColor(std::string_view n) const {
    const auto* p = Find(n);
    // A float read this way comes back as its four stored components: 0.5 gives (0.5, 0, 0, 0).
    return p && p->type != MaterialPropertyType::Texture ? p->value : Colors::white;
}

void Material::SetVector(std::string_view n, const Vector4& v) {
    FindOrAdd(n, MaterialPropertyType::Vector)->value = v;
}

Vector4 Material::GetVector(std::string_view n) const {
    const auto* p = Find(n);
    return p && p->type != MaterialPropertyType::Texture ? p->value : Vector4(0.0f);
}

void Material::SetFloat(std::string_view n, float v) {
    FindOrAdd(n, MaterialPropertyType::Float)->value = Vector4(v, 0, 0, 0);
}

float Material::GetFloat(std::string_view n) const {
    const auto* p = Find(n);
    return p && p->type != MaterialPropertyType::Texture ? p->value.x : 0.0f;
}

void Material::SetTexture(std::string_view n, TexturePtr t) {
    FindOrAdd(n, MaterialPropertyType::Texture)->texture = std::move(t);
}

TexturePtr Material::GetTexture(std::string_view n) const {
    const auto* p = Find(n);
    return p ? p->texture : nullptr;
}

void Material::SetTextureOffset(std::string_view n, const Vector2& o) {
    // Looks up without FindOrAdd first, because that would turn an existing colour or float into a
    // texture property and hide its value from the getters.
    auto* p = const_cast<MaterialProperty*>(Find(n));
    if (!p) p = FindOrAdd(n, MaterialPropertyType::Texture);
    p->offset = o;
    ++version_;
}

Vector2 Material::GetTextureOffset(std::string_view n) const {
    const auto* p = Find(n);
    return p ? p->offset : Vector2(0.0f);
}

void Material::SetTextureScale(std::string_view n, const Vector2& s) {
    auto* p = const_cast<MaterialProperty*>(Find(n));
    if (!p) p = FindOrAdd(n, MaterialPropertyType::Texture);
    p->scale = s;
    ++version_;
}

Vector2 Material::GetTextureScale(std::string_view n) const {
    const auto* p = Find(n);
    // A missing property gives scale 1, which leaves texture coordinates unchanged.
    return p ? p->scale : Vector2(1.0f);
}

} // namespace engine
