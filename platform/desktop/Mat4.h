#pragma once
// A 4x4 matrix for drawing, column-major as OpenGL reads it.

#include "platform/Math.h"

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

    Mat4 operator*(const Mat4& o) const;
    Vec3 TransformPoint(const Vec3& p) const;
    Vec3 TransformDirection(const Vec3& d) const;
    // The inverse transpose of the upper 3x3, for normals; column-major 3x3.
    void NormalMatrix(float out[9]) const;
    float Determinant3() const;

    static Mat4 Translation(const Vec3& t);
    static Mat4 Scaling(const Vec3& s);
    static Mat4 Rotation(const Quat& q);
    static Mat4 TRS(const Vec3& t, const Quat& q, const Vec3& s);
    // World to camera space: the camera looks along its +z with +x right and +y up.
    static Mat4 View(const Vec3& cameraPosition, const Quat& cameraRotation);
    // Camera space (looking along +z) to clip space; agrees with WorldToScreen in Projection.h.
    static Mat4 Perspective(float fovYDegrees, float aspect, float nearClip, float farClip);
    static Mat4 Ortho(float left, float right, float bottom, float top);
};
