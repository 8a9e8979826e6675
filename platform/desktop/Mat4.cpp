/*
 * Builds and combines the matrices for drawing. Element (row, column) lies at m[column * 4 + row],
 * and vectors are columns, so in a * b the right-hand matrix acts first. View and TRS are put
 * together from Rotation and translation, and Perspective or Ortho then takes the result to clip
 * space.
 */
#include "platform/desktop/Mat4.h"

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; c++) {
        for (int row = 0; row < 4; row++) {
            float s = 0;
            for (int k = 0; k < 4; k++) s += m[k * 4 + row] * o.m[c * 4 + k];
            r.m[c * 4 + row] = s;
        }
    }
    return r;
}

// There is no division by w, so this suits matrices without perspective.
Vec3 Mat4::TransformPoint(const Vec3& p) const {
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

Vec3 Mat4::TransformDirection(const Vec3& d) const {
    return {m[0] * d.x + m[4] * d.y + m[8] * d.z, m[1] * d.x + m[5] * d.y + m[9] * d.z, m[2] * d.x + m[6] * d.y + m[10] * d.z};
}

// A negative result means the matrix mirrors, which reverses the winding of triangles.
float Mat4::Determinant3() const {
    return m[0] * (m[5] * m[10] - m[9] * m[6]) - m[4] * (m[1] * m[10] - m[9] * m[2]) + m[8] * (m[1] * m[6] - m[5] * m[2]);
}

void Mat4::NormalMatrix(float out[9]) const {
    // a(row, col) of the upper 3x3
    auto a = [this](int r, int c) { return m[c * 4 + r]; };
    float det = Determinant3();
    // A flattened matrix has no inverse; its normals come out as zero and not as infinities.
    float inv = det != 0 ? 1.0f / det : 0.0f;
    // cofactor matrix divided by det is the inverse transpose
    for (int r = 0; r < 3; r++) {
        for (int c = 0; c < 3; c++) {
            // Taking the next two indices cyclically builds the cofactor signs in. A uniform scale
            // of 2 gives 4 / 8 = 0.5 on the diagonal, so callers have to renormalize.
            int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            out[c * 3 + r] = (a(r1, c1) * a(r2, c2) - a(r1, c2) * a(r2, c1)) * inv;
        }
    }
}

Mat4 Mat4::Translation(const Vec3& t) {
    Mat4 r;
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

Mat4 Mat4::Scaling(const Vec3& s) {
    Mat4 r;
    r.m[0] = s.x;
    r.m[5] = s.y;
    r.m[10] = s.z;
    return r;
}

Mat4 Mat4::Rotation(const Quat& q) {
    Mat4 r;
    // The columns of a rotation are the images of the three axes.
    Vec3 x = q * kVecRight, y = q * kVecUp, z = q * kVecForward;
    r.m[0] = x.x, r.m[1] = x.y, r.m[2] = x.z;
    r.m[4] = y.x, r.m[5] = y.y, r.m[6] = y.z;
    r.m[8] = z.x, r.m[9] = z.y, r.m[10] = z.z;
    return r;
}

// Scaling the columns equals Translation * Rotation * Scaling, without two full products.
Mat4 Mat4::TRS(const Vec3& t, const Quat& q, const Vec3& s) {
    Mat4 r = Rotation(q);
    for (int i = 0; i < 3; i++) {
        r.m[i] *= s.x;
        r.m[4 + i] *= s.y;
        r.m[8 + i] *= s.z;
    }
    r.m[12] = t.x;
    r.m[13] = t.y;
    r.m[14] = t.z;
    return r;
}

// The inverse of moving after turning is to move back first and then turn back.
Mat4 Mat4::View(const Vec3& p, const Quat& q) { return Rotation(q.Inverse()) * Translation(-p); }

Mat4 Mat4::Perspective(float fovY, float aspect, float n, float f) {
    // Half the angle in radians is degrees * pi / 360.
    float t = std::tan(fovY * 3.14159265358979f / 360.0f);
    Mat4 r;
    r.m[0] = 1 / (t * aspect);
    r.m[5] = 1 / t;
    r.m[10] = (f + n) / (f - n);
    // This puts the camera-space z into w. With m[10] and m[14], z = n gives -n / n = -1 and z = f
    // gives f / f = 1.
    r.m[11] = 1;
    r.m[14] = -2 * f * n / (f - n);
    r.m[15] = 0;
    return r;
}

// The left edge maps to -1 and the right to 1: with l = 0 and r = 100, x = 50 lands at 0. Passing
// a bottom larger than top flips y.
Mat4 Mat4::Ortho(float l, float r, float b, float t) {
    Mat4 o;
    o.m[0] = 2 / (r - l);
    o.m[5] = 2 / (t - b);
    o.m[10] = -1;
    o.m[12] = -(r + l) / (r - l);
    o.m[13] = -(t + b) / (t - b);
    return o;
}
