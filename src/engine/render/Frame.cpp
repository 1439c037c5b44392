#include "engine/render/Frame.h"

#include <glm/gtc/matrix_transform.hpp>

namespace qz::engine {

// With left-handed maths the view space already has x right, y up and z into the screen, as OpenGL's
// clip space does; only the depth range is mapped, to -1..1.
Mat4 View::Perspective(float fieldOfView, float aspect, float nearPlane, float farPlane) {
    return glm::perspectiveLH_NO(fieldOfView * Math::Deg2Rad, aspect, nearPlane, farPlane);
}

Mat4 View::Orthographic(float halfHeight, float aspect, float nearPlane, float farPlane) {
    const float halfWidth = halfHeight * aspect;
    return glm::orthoLH_NO(-halfWidth, halfWidth, -halfHeight, halfHeight, nearPlane, farPlane);
}

Mat4 View::OffCenter(float tanLeft, float tanRight, float tanDown, float tanUp, float nearPlane,
                     float farPlane) {
    // Written out: glm's left-handed frustum keeps the right-handed sign of the off-centre terms and
    // so shifts an asymmetric picture the wrong way. Here x / z = tanLeft lands on -1, tanRight on +1.
    const float width = tanRight - tanLeft, height = tanUp - tanDown;
    Mat4 m(0.0f);
    m[0][0] = 2 / width;
    m[1][1] = 2 / height;
    m[2][0] = -(tanRight + tanLeft) / width;
    m[2][1] = -(tanUp + tanDown) / height;
    m[2][2] = (farPlane + nearPlane) / (farPlane - nearPlane);
    m[2][3] = 1;
    m[3][2] = -2 * farPlane * nearPlane / (farPlane - nearPlane);
    return m;
}

Mat4 View::LookFrom(const Vec3& position, const Quat& rotation) {
    return glm::inverse(Math::TRS(position, rotation, Vec3(1.0f)));
}

}  // namespace qz::engine
