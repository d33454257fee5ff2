/*
 * Keeps the enabled lights in a list, in the order they were enabled, and treats the front one as
 * the main light. It also sets the default ambient light and fog, and declares the light's fields
 * to the component registry.
 */
#include "engine/render/Light.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Transform.h"
#include "engine/render/RenderSettings.h"

#include <algorithm>
#include <vector>

namespace engine {

namespace {
std::vector<Light*>& Lights() {
    static std::vector<Light*> lights;
    return lights;
}
} // namespace

Vector3 Light::direction() const {
    return transform().forward();
}

Light* Light::main() {
    return Lights().empty() ? nullptr : Lights().front();
}

void Light::OnEnable() {
    // Re-enabling puts a light at the back: with A then B enabled, switching A off and on makes B
    // the main light.
    Lights().push_back(this);
}
void Light::OnDisable() {
    std::erase(Lights(), this);
}

void RenderSettings::Reset() {
    ambientLight = Color{0.45f, 0.47f, 0.52f, 1.0f};
    fog = true;
    fogColor = Color{0.70f, 0.82f, 0.93f, 1.0f};
    fogStartDistance = 300.0f;
    fogEndDistance = 900.0f;
}

} // namespace engine

namespace engine {
static const bool kLightDeclared = ComponentRegistry::Declare<Light>("Light")
                                       .Field("color", &Light::color)
                                       .Field("intensity", &Light::intensity);
} // namespace engine
