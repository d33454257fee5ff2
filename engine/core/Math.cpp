#include "engine/core/Math.h"

namespace engine {

Vector3 EulerAngles(const Quaternion& qIn) {
    // Decompose q = qy * qx * qz. Work on the rotation matrix: with that order,
    // m[2][1] (row 1 of column 2 in glm's column-major form) holds -sin(x).
    const Quaternion q = glm::normalize(qIn);
    const glm::mat3 m = glm::mat3_cast(q);
    // Columns: m[c][r]. R = Ry Rx Rz. Element R(1,2) = -sin x.
    const float sx = -m[2][1];
    float x, y, z;
    if (sx > 0.99999f || sx < -0.99999f) {
        x = std::asin(std::clamp(sx, -1.0f, 1.0f));
        // Gimbal lock: fold z into y.
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    } else {
        x = std::asin(sx);
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    }
    auto wrap = [](float deg) {
        deg = std::fmod(deg, 360.0f);
        if (deg < 0) deg += 360.0f;
        return deg;
    };
    return {wrap(x * Mathf::Rad2Deg), wrap(y * Mathf::Rad2Deg), wrap(z * Mathf::Rad2Deg)};
}

} // namespace engine
