#pragma once
// Vectors, rotations and colours of the game world.
// World axes: +x right, +y up, +z forward (toward the goal in a level).
// Rotations are unit quaternions; Euler angles are degrees applied z, then x, then y.

#include <cmath>

inline constexpr float kPi = 3.14159265358979f;

struct Vec3 {
    float x = 0, y = 0, z = 0;

    Vec3() = default;
    Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
    Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    Vec3 operator-() const { return {-x, -y, -z}; }
    Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(const Vec3& o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vec3& operator-=(const Vec3& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vec3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    bool operator==(const Vec3& o) const { return x == o.x && y == o.y && z == o.z; }
    bool operator!=(const Vec3& o) const { return !(*this == o); }

    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }

    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    float LengthSquared() const { return x * x + y * y + z * z; }
    // Zero vector when the length is 0.00001 or less.
    Vec3 Normalized() const;
};

inline Vec3 operator*(float s, const Vec3& v) { return v * s; }
inline float Dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 Cross(const Vec3& a, const Vec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline Vec3 Scale(const Vec3& a, const Vec3& b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
inline Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * t; }
inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }

const Vec3 kVecZero{0, 0, 0};
const Vec3 kVecOne{1, 1, 1};
const Vec3 kVecUp{0, 1, 0};
const Vec3 kVecRight{1, 0, 0};
const Vec3 kVecForward{0, 0, 1};

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    Quat() = default;
    Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    Quat operator*(const Quat& o) const;
    Vec3 operator*(const Vec3& v) const;  // rotate v
    bool operator==(const Quat& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }

    Quat Inverse() const { return {-x, -y, -z, w}; }
    Quat Normalized() const;

    // Degrees, each in [0, 360).
    Vec3 EulerAngles() const;
    static Quat Euler(float xDeg, float yDeg, float zDeg);
    static Quat Euler(const Vec3& deg) { return Euler(deg.x, deg.y, deg.z); }
    static Quat AngleAxis(float deg, const Vec3& axis);
    // Rotation whose forward (+z) points along forward and whose up is as near to up as possible.
    static Quat LookRotation(const Vec3& forward, const Vec3& up = kVecUp);
    static Quat Slerp(const Quat& a, const Quat& b, float t);  // t clamped to 0..1
    static float Angle(const Quat& a, const Quat& b);            // degrees
};

const Quat kQuatIdentity{0, 0, 0, 1};

// Inline: the transform and physics code calls these many times an entity a step.
inline Vec3 Vec3::Normalized() const {
    float len = Length();
    if (len <= 0.00001f) {
        return kVecZero;
    }
    return *this / len;
}

inline Quat Quat::operator*(const Quat& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y,
            w * o.y + y * o.w + z * o.x - x * o.z,
            w * o.z + z * o.w + x * o.y - y * o.x,
            w * o.w - x * o.x - y * o.y - z * o.z};
}

inline Vec3 Quat::operator*(const Vec3& v) const {
    Vec3 q{x, y, z};
    Vec3 t = Cross(q, v) * 2.0f;
    return v + t * w + Cross(q, t);
}

inline Quat Quat::Normalized() const {
    float len = std::sqrt(x * x + y * y + z * z + w * w);
    if (len < 1e-12f) {
        return kQuatIdentity;
    }
    return {x / len, y / len, z / len, w / len};
}

struct Color {
    float r = 1, g = 1, b = 1, a = 1;

    Color() = default;
    Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color& o) const { return !(*this == o); }
};
