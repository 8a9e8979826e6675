/*
 * Builds, blends and compares rotations, and converts them to and from Euler angles. Angles come
 * in and go out in degrees, with radians used only around the trigonometric calls. Euler chains
 * three AngleAxis turns and EulerAngles takes the same product apart, so a change of turn order in
 * one must be matched in the other.
 */
#include "platform/Math.h"

#include <algorithm>

static constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
static constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;

Quat Quat::AngleAxis(float deg, const Vec3& axis) {
    Vec3 n = axis.Normalized();
    float half = deg * kDegToRad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::Euler(float xDeg, float yDeg, float zDeg) {
    // z first, then x, then y (all about world axes).
    return AngleAxis(yDeg, kVecUp) * AngleAxis(xDeg, kVecRight) * AngleAxis(zDeg, kVecForward);
}

// Brings an angle into [0, 360): -90 becomes 270. The second test is needed because a tiny
// negative angle plus 360 can round to exactly 360, which must become 0.
static float WrapDegrees(float d) {
    d = std::fmod(d, 360.0f);
    if (d < 0) {
        d += 360.0f;
    }
    if (d >= 360.0f) {
        d -= 360.0f;
    }
    return d;
}

Vec3 Quat::EulerAngles() const {
    // Inverse of Euler(): R = Ry * Rx * Rz.
    Quat q = Normalized();
    float sinX = 2.0f * (q.w * q.x - q.y * q.z);
    // Rounding can push the sine slightly past 1, where asin would give NaN.
    sinX = Clamp(sinX, -1.0f, 1.0f);
    float ex, ey, ez;
    // With x at 90 degrees, y and z turn about the same line and only their difference can be
    // recovered: Euler(90, 30, 10) reads back as about (90, 20, 0), the same rotation.
    if (std::fabs(sinX) > 0.99999f) {
        // Gimbal lock: put all of the turn about the vertical into y.
        ex = std::asin(sinX);
        ey = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
        ez = 0;
    } else {
        ex = std::asin(sinX);
        ey = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
        ez = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
    }
    return {WrapDegrees(ex * kRadToDeg), WrapDegrees(ey * kRadToDeg), WrapDegrees(ez * kRadToDeg)};
}

Quat Quat::LookRotation(const Vec3& forward, const Vec3& up) {
    Vec3 f = forward.Normalized();
    if (f.LengthSquared() == 0) {
        return kQuatIdentity;
    }
    Vec3 r = Cross(up, f).Normalized();
    if (r.LengthSquared() == 0) {
        // forward parallel to up: pick any right-angle basis.
        r = Cross(std::fabs(f.y) < 0.9f ? kVecUp : kVecRight, f).Normalized();
    }
    Vec3 u = Cross(f, r);
    // Columns of the rotation matrix are r, u, f.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quat q;
    // Each branch divides by four times the component it takes from the diagonal, and the choice
    // keeps that divisor well away from zero. Looking along (0, 0, -1) gives trace -1 and m11 = 1,
    // so the third branch runs with s = 4 and yields (0, 1, 0, 0), a half turn about y.
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.Normalized();
}

Quat Quat::Slerp(const Quat& a, const Quat& b, float t) {
    t = Clamp01(t);
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    Quat bb = b;
    // q and -q are the same rotation; flipping b makes the blend take the shorter way round.
    if (d < 0) {
        d = -d;
        bb = {-b.x, -b.y, -b.z, -b.w};
    }
    // For nearly equal rotations sin(theta) is close to zero and the divisions below would lose
    // precision, so a normalized straight blend stands in.
    if (d > 0.9995f) {
        Quat r{a.x + (bb.x - a.x) * t, a.y + (bb.y - a.y) * t, a.z + (bb.z - a.z) * t,
               a.w + (bb.w - a.w) * t};
        return r.Normalized();
    }
    float theta = std::acos(d);
    float sa = std::sin((1 - t) * theta) / std::sin(theta);
    float sb = std::sin(t * theta) / std::sin(theta);
    return Quat{a.x * sa + bb.x * sb, a.y * sa + bb.y * sb, a.z * sa + bb.z * sb, a.w * sa + bb.w * sb}
        .Normalized();
}

float Quat::Angle(const Quat& a, const Quat& b) {
    // The dot product is the cosine of half the angle, hence the doubling; its sign is dropped
    // because q and -q match. The cap at 1 keeps acos from returning NaN after rounding.
    float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    d = std::min(d, 1.0f);
    return 2.0f * std::acos(d) * kRadToDeg;
}
