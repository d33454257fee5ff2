#pragma once
// A camera looks along its object's forward (+z), with +x to the right and +y up on screen: the
// engine's left-handed frame carried straight into view space. Screen points are pixels with the
// origin at the bottom-left corner; their z is the distance in front of the camera in world units.

#include "engine/core/Component.h"
#include "engine/core/Enum.h"
#include "engine/render/Bounds.h"
#include "engine/render/Color.h"

#include <cstdint>
#include <vector>

namespace engine {

RW_ENUM(CameraClearFlags, Skybox, SolidColor, Depth, Nothing)

struct Ray {
    Vector3 origin{0.0f};
    Vector3 direction{0, 0, 1}; ///< unit length
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

/// Normalised viewport rectangle (0..1 of the screen), origin bottom-left.
struct ViewRect {
    float x = 0.0f, y = 0.0f, width = 1.0f, height = 1.0f;
};

class Camera : public Component {
public:
    /// Vertical field of view in degrees.
    float fieldOfView = 60.0f;
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    bool orthographic = false;
    /// Half the vertical size of the view in world units (orthographic only).
    float orthographicSize = 5.0f;
    /// Cameras draw in increasing depth; a later camera draws over an earlier one.
    float depth = 0.0f;
    /// Layers this camera draws (bit i = layer i).
    uint32_t cullingMask = 0xffffffffu;
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
    ViewRect rect;

    /// Width / height: the fixed value when one was set, else the viewport's pixel aspect.
    float aspect() const;
    void SetAspect(float a) { aspectOverride_ = a; }
    void ResetAspect() { aspectOverride_ = 0.0f; }
    int pixelWidth() const;
    int pixelHeight() const;

    Matrix4 worldToCameraMatrix() const;
    Matrix4 cameraToWorldMatrix() const;
    Matrix4 projectionMatrix() const;
    Matrix4 viewProjectionMatrix() const { return projectionMatrix() * worldToCameraMatrix(); }
    Frustum frustum() const { return Frustum(viewProjectionMatrix()); }

    /// Pixels (x right, y up from the bottom-left) and, in z, the depth in front of the camera.
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    /// The world point at screen (x, y) and depth z in front of the camera.
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    /// Viewport points run 0..1 across the camera's rectangle; z is the depth as above.
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Ray ScreenPointToRay(const Vector2& screen) const;

    /// The enabled camera tagged "MainCamera" (or, without one, the first enabled camera).
    static Camera* main();
    /// Enabled cameras on active objects, in increasing depth.
    static std::vector<Camera*> allCameras();

    const char* TypeName() const override { return "Camera"; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    Vector3 ViewportToView(const Vector3& viewport) const;
    float aspectOverride_ = 0.0f;
};

} // namespace engine
