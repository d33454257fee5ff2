/*
 * Converts points between world, view, viewport and screen space for a camera, and keeps the list
 * of enabled cameras. A world point passes through the view and projection matrices to the
 * viewport, then through the camera's rectangle to pixels; the reverse path undoes each step.
 * Matrices are computed on each call from the current transform and fields, so nothing needs
 * refreshing after a change. The list holds raw pointers, added and removed by the enable and
 * disable hooks.
 */
#include "engine/render/Camera.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Screen.h"
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
std::vector<Camera*>& Cameras() {
    static std::vector<Camera*> list;
    return list;
}
} // namespace

void Camera::OnEnable() {
    // Appending keeps the list in enabling order, so a camera that is disabled and enabled again
    // moves to the end.
    Cameras().push_back(this);
}
void Camera::OnDisable() {
    std::erase(Cameras(), this);
}

int Camera::pixelWidth() const {
    // At least one pixel, so that aspect() never divides by zero, even for an empty rectangle.
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(Screen::width()) * rect.width)));
}
int Camera::pixelHeight() const {
    return std::max(1, static_cast<int>(std::lround(static_cast<float>(Screen::height()) * rect.height)));
}

float Camera::aspect() const {
    if (aspectOverride_ > 0.0f) return aspectOverride_;
    return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight());
}

Matrix4 Camera::cameraToWorldMatrix() const {
    // Scale is left out: a scaled camera object must not stretch the view.
    const Transform& t = transform();
    // Rotation applies first, then translation, so the camera turns about its own position.
    return glm::translate(Matrix4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
}

Matrix4 Camera::worldToCameraMatrix() const {
    return glm::inverse(cameraToWorldMatrix());
}

Matrix4 Camera::projectionMatrix() const {
    // The near plane is kept above zero and the far plane beyond it, because equal planes would
    // divide by zero in the projection.
    const float n = std::max(nearClipPlane, 1e-4f);
    const float f = std::max(farClipPlane, n + 1e-3f);
    if (orthographic) {
        const float h = orthographicSize, w = orthographicSize * aspect();
        return glm::orthoLH_NO(-w, w, -h, h, n, f);
    }
    const float fov = Mathf::Clamp(fieldOfView, 0.01f, 179.0f) * Mathf::Deg2Rad;
    return glm::perspectiveLH_NO(fov, aspect(), n, f);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Vector4 view = worldToCameraMatrix() * Vector4(world, 1.0f);
    const Vector4 clip = projectionMatrix() * view;
    // In perspective clip.w is the view depth, so a point level with the camera would divide by
    // zero. A point behind it keeps its negative w and comes out mirrored in x and y, so check
    // that the returned z is positive before using them.
    const float w = std::fabs(clip.w) > 1e-12f ? clip.w : 1e-12f;
    return Vector3(clip.x / w * 0.5f + 0.5f, clip.y / w * 0.5f + 0.5f, view.z);
}

// Inverts the projection by hand, with z as view depth. It must clamp the field of view exactly as
// projectionMatrix does, or points would not survive a round trip. At 60 degrees, aspect 0.5 and
// depth 10, the right edge (x = 1) lies at 10 * 0.577 * 0.5 = 2.89 units.
Vector3 Camera::ViewportToView(const Vector3& vp) const {
    const float nx = vp.x * 2.0f - 1.0f, ny = vp.y * 2.0f - 1.0f;
    if (orthographic) return Vector3(nx * orthographicSize * aspect(), ny * orthographicSize, vp.z);
    const float t = std::tan(Mathf::Clamp(fieldOfView, 0.01f, 179.0f) * Mathf::Deg2Rad * 0.5f);
    return Vector3(nx * vp.z * t * aspect(), ny * vp.z * t, vp.z);
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& vp) const {
    return Vector3(cameraToWorldMatrix() * Vector4(ViewportToView(vp), 1.0f));
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    const Vector3 vp = WorldToViewportPoint(world);
    const float x0 = rect.x * static_cast<float>(Screen::width()),
                y0 = rect.y * static_cast<float>(Screen::height());
    // On a screen 1000 pixels wide, a camera covering the right half puts viewport x 0.5 at 500 +
    // 0.5 * 500 = 750.
    return Vector3(x0 + vp.x * static_cast<float>(pixelWidth()),
                   y0 + vp.y * static_cast<float>(pixelHeight()), vp.z);
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& s) const {
    const float x0 = rect.x * static_cast<float>(Screen::width()),
                y0 = rect.y * static_cast<float>(Screen::height());
    return ViewportToWorldPoint(Vector3((s.x - x0) / static_cast<float>(pixelWidth()),
                                        (s.y - y0) / static_cast<float>(pixelHeight()), s.z));
}

Ray Camera::ScreenPointToRay(const Vector2& s) const {
    const Vector3 nearP = ScreenToWorldPoint(Vector3(s, nearClipPlane));
    // A second point one unit deeper gives the direction: fanning out in perspective, straight
    // ahead for every pixel when orthographic.
    const Vector3 farP = ScreenToWorldPoint(Vector3(s, nearClipPlane + 1.0f));
    Ray r;
    r.origin = nearP;
    r.direction = glm::normalize(farP - nearP);
    return r;
}

// Without a tagged camera the earliest enabled one still in the list is used; the result is null
// when none is enabled.
Camera* Camera::main() {
    Camera* first = nullptr;
    for (Camera* c : Cameras()) {
        if (c->CompareTag("MainCamera")) return c;
        if (!first) first = c;
    }
    return first;
}

std::vector<Camera*> Camera::allCameras() {
    // Sorts a copy, so the shared list keeps its enabling order, on which main() relies. The
    // stable sort leaves cameras of equal depth in that order.
    std::vector<Camera*> out = Cameras();
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

} // namespace engine

namespace engine {
// Initialising this constant is what registers the component and its field names. The aspect goes
// through a setter because it is a private override; zero or less leaves the viewport's own aspect
// in force.
static const bool kCameraDeclared =
    ComponentRegistry::Declare<Camera>("Camera")
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("orthographic", &Camera::orthographic)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("depth", &Camera::depth)
        .Field("cullingMask", &Camera::cullingMask)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Setter<float>("aspect", [](Camera& c, const float& a) { c.SetAspect(a); });
} // namespace engine
