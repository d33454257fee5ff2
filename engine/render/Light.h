#pragma once
// The one directional light of the lit shaders: it shines along its object's forward (+z).

#include "engine/core/Component.h"
#include "engine/render/Color.h"

namespace engine {

class Light : public Component {
public:
    Color color = Colors::white;
    float intensity = 1.0f;

    /// Direction the light travels, in world space.
    Vector3 direction() const;
    /// The first enabled light, or null (then a default sun from above and behind is used).
    static Light* main();
    const char* TypeName() const override { return "Light"; }

protected:
    void OnEnable() override;
    void OnDisable() override;
};

} // namespace engine
