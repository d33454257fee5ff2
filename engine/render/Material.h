#pragma once
// A material: a name, a shader by name and named properties (colours, floats, vectors, textures
// with offset and scale), as the game's code reaches them ("_Color", "_TintValue", "_MainTex").
// Materials are shared by default (std::shared_ptr); a renderer makes its own copy only when its
// per-renderer materials are asked for. A copy keeps the name, because the track swaps materials
// by name and must find counterparts for copies too.

#include "engine/render/Color.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class MaterialPropertyType { Float, Vector, Texture };

struct MaterialProperty {
    std::string name;
    MaterialPropertyType type = MaterialPropertyType::Float;
    Vector4 value{0.0f}; ///< Float uses x; Vector and colour use all four
    TexturePtr texture;  ///< Texture only
    Vector2 offset{0.0f};
    Vector2 scale{1.0f};
};

enum class CullMode { Back, Off, Front };

class Material {
public:
    explicit Material(std::string name = "Material", std::string shader = Shaders::Lit);
    Material(const Material& other) = default;
    Material& operator=(const Material&) = delete;

    std::string name;
    const std::string& shader() const { return shader_; }
    /// Also resets the render queue to the shader's default and adds the shader's default properties.
    void SetShader(std::string shader);
    int renderQueue = RenderQueue::Geometry;
    CullMode cull = CullMode::Back;
    /// True for materials drawn after the opaque ones, sorted back to front.
    bool transparent() const { return renderQueue >= 2500; }

    // ---- Properties by name; setting one that does not exist adds it ----
    bool HasProperty(std::string_view n) const { return Find(n) != nullptr; }
    void SetColor(std::string_view n, const Color& c) { SetVector(n, c); }
    /// Opaque white when missing.
    Color GetColor(std::string_view n) const;
    void SetVector(std::string_view n, const Vector4& v);
    Vector4 GetVector(std::string_view n) const;
    void SetFloat(std::string_view n, float v);
    float GetFloat(std::string_view n) const;
    void SetTexture(std::string_view n, TexturePtr t);
    TexturePtr GetTexture(std::string_view n) const;
    void SetTextureOffset(std::string_view n, const Vector2& o);
    Vector2 GetTextureOffset(std::string_view n) const;
    void SetTextureScale(std::string_view n, const Vector2& s);
    Vector2 GetTextureScale(std::string_view n) const;

    // The usual shorthands.
    Color color() const { return GetColor("_Color"); }
    void SetColor(const Color& c) { SetColor("_Color", c); }
    TexturePtr mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(TexturePtr t) { SetTexture("_MainTex", std::move(t)); }
    Vector2 mainTextureOffset() const { return GetTextureOffset("_MainTex"); }
    void SetMainTextureOffset(const Vector2& o) { SetTextureOffset("_MainTex", o); }

    const std::vector<MaterialProperty>& properties() const { return properties_; }
    const MaterialProperty* Find(std::string_view n) const;

    /// Bumped on every change (the GL backend uses it to skip re-binding).
    uint64_t version() const { return version_; }

private:
    MaterialProperty* FindOrAdd(std::string_view n, MaterialPropertyType type);
    std::string shader_;
    std::vector<MaterialProperty> properties_;
    uint64_t version_ = 1;
};

using MaterialPtr = std::shared_ptr<Material>;

inline MaterialPtr MakeMaterial(std::string name, std::string shader = Shaders::Lit,
                                const Color& color = Colors::white) {
    auto m = std::make_shared<Material>(std::move(name), std::move(shader));
    m->SetColor(color);
    return m;
}

} // namespace engine
