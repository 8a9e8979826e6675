/*
 * Makes the game's meshes in code, as lists of parts that each carry vertices, triangle indices
 * and a drawing style. The shape methods append to the builder's current part, Finish settles the
 * winding, and Build and BuildCoarse choose the shapes for a mesh name. BuildAll runs through
 * Names, checks each part with ValidatePart and bundles the fine parts with their coarse versions.
 * A new mesh therefore needs an entry in Names as well as a branch in Build.
 */
#include "platform/desktop/MeshBuilder.h"

#include <array>
#include <cmath>
#include <functional>
#include <map>

#include "platform/desktop/PitchMarkings.h"

static const Color kPrimitive{0.8f, 0.8f, 0.82f, 1};
static const Color kWhite{1, 1, 1, 1};

// The vertex takes the colour set at this moment, so SetColor has to come before the shape. The
// returned index is what Triangle expects.
uint32_t MeshBuilder::Vertex(const Vec3& p, const Vec3& n, float u, float v) {
    part.vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z, u, v, color.r, color.g, color.b, color.a});
    return static_cast<uint32_t>(part.vertices.size() - 1);
}

void MeshBuilder::Triangle(uint32_t a, uint32_t b, uint32_t c) {
    part.indices.push_back(a);
    part.indices.push_back(b);
    part.indices.push_back(c);
}

MeshPart MeshBuilder::Finish() {
    // Outward faces wind so that (b - a) x (c - a) points along the normal; the renderer
    // culls accordingly.
    auto pos = [this](uint32_t i) { const MeshVertex& v = part.vertices[i]; return Vec3{v.px, v.py, v.pz}; };
    auto nrm = [this](uint32_t i) { const MeshVertex& v = part.vertices[i]; return Vec3{v.nx, v.ny, v.nz}; };
    for (size_t t = 0; t + 2 < part.indices.size(); t += 3) {
        uint32_t a = part.indices[t], b = part.indices[t + 1], c = part.indices[t + 2];
        Vec3 face = Cross(pos(b) - pos(a), pos(c) - pos(a));
        // The shape methods can list corners in either direction, because a triangle that faces
        // against the sum of its normals has two corners swapped here. Wrong normals would
        // therefore turn a face inside out.
        if (Dot(face, nrm(a) + nrm(b) + nrm(c)) < 0) std::swap(part.indices[t + 1], part.indices[t + 2]);
    }
    return part;
}

// The corners must go around the edge in order, since both triangles share the diagonal from p0 to
// p2.
void MeshBuilder::Quad(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& n) {
    uint32_t a = Vertex(p0, n, 0, 0), b = Vertex(p1, n, 1, 0), c = Vertex(p2, n, 1, 1), d = Vertex(p3, n, 0, 1);
    Triangle(a, b, c);
    Triangle(a, c, d);
}

void MeshBuilder::Box(const Vec3& c, const Vec3& s) {
    Vec3 h = s * 0.5f;
    for (int axis = 0; axis < 3; axis++) {
        for (int sign = -1; sign <= 1; sign += 2) {
            Vec3 n;
            // Each pass makes the face on one side of one axis, spanned by the other two axes.
            // Faces share no vertices, 24 in all, so each keeps its own flat normal.
            n[axis] = static_cast<float>(sign);
            Vec3 u, v;
            u[(axis + 1) % 3] = 1;
            v[(axis + 2) % 3] = 1;
            Vec3 f = c + Scale(n, h);
            Vec3 du = Scale(u, h), dv = Scale(v, h);
            Quad(f - du - dv, f + du - dv, f + du + dv, f - du + dv, n);
        }
    }
}

void MeshBuilder::Capsule(const Vec3& c, float r, float height, int segments, int rings) {
    // This is half the length of the straight part: height 2 with radius 0.5 gives 0.5, while
    // height 1 gives 0 and the shape is a sphere.
    float half = std::max(0.0f, height * 0.5f - r);
    uint32_t first = static_cast<uint32_t>(part.vertices.size());
    int rows = 0;
    for (int hemi = 0; hemi < 2; hemi++) {
        for (int i = 0; i <= rings; i++) {
            // The angle runs from the top pole to the bottom one, and the equator is made twice,
            // once for each hemisphere. The band between those two rows is the straight side. With
            // 4 rings there are 10 rows.
            float phi = (hemi == 0 ? i : rings + i) * (kPi / (2 * rings));
            float y = std::cos(phi), s = std::sin(phi);
            float off = hemi == 0 ? half : -half;
            // The last column repeats the first position with u = 1 in place of 0, so a texture
            // can close around the shape.
            for (int j = 0; j <= segments; j++) {
                float th = j * 2 * kPi / segments;
                Vec3 n{s * std::cos(th), y, s * std::sin(th)};
                Vec3 p = c + n * r + Vec3{0, off, 0};
                // v runs from 0 at the bottom to 1 at the top, and the small minimum avoids
                // dividing by a zero height.
                Vertex(p, n, static_cast<float>(j) / segments, (p.y - c.y) / std::max(height, 1e-6f) + 0.5f);
            }
            rows++;
        }
    }
    // no triangles without area: at the poles a row is one point, and a sphere's two
    // hemispheres meet in one ring
    for (int row = 0; row + 1 < rows; row++) {
        if (half == 0 && row == rings) continue;
        for (int j = 0; j < segments; j++) {
            // a and b are neighbours in this row, d and e the ones below them. At the top pole a
            // and b coincide, at the bottom pole d and e do, which is why one triangle of the pair
            // is left out there.
            uint32_t a = first + row * (segments + 1) + j, b = a + 1, d = a + segments + 1, e = d + 1;
            if (row != 0) Triangle(a, b, e);
            if (row + 2 != rows) Triangle(a, e, d);
        }
    }
}

// The two ends must differ, since their difference gives the axis.
void MeshBuilder::Tube(const Vec3& a, const Vec3& b, float r, int segments, bool caps) {
    Vec3 axis = (b - a).Normalized();
    // The helper must not be parallel to the axis, or the cross product would vanish; a nearly
    // vertical tube uses the right vector instead.
    Vec3 helper = std::fabs(axis.y) < 0.9f ? kVecUp : kVecRight;
    Vec3 u = Cross(axis, helper).Normalized(), v = Cross(axis, u);
    uint32_t first = static_cast<uint32_t>(part.vertices.size());
    for (int j = 0; j <= segments; j++) {
        float th = j * 2 * kPi / segments;
        Vec3 n = u * std::cos(th) + v * std::sin(th);
        Vertex(a + n * r, n, static_cast<float>(j) / segments, 0);
        Vertex(b + n * r, n, static_cast<float>(j) / segments, 1);
    }
    for (int j = 0; j < segments; j++) {
        // Even offsets lie on the ring at a and odd ones on the ring at b, so i + 2 and i + 3 are
        // the next pair around.
        uint32_t i = first + j * 2;
        Triangle(i, i + 2, i + 3);
        Triangle(i, i + 3, i + 1);
    }
    if (!caps) return;
    for (int end = 0; end < 2; end++) {
        Vec3 center = end ? b : a;
        Vec3 n = end ? axis : -axis;
        // The caps get vertices of their own because their normals point along the axis and not
        // outward from it.
        uint32_t mid = Vertex(center, n);
        uint32_t ring = static_cast<uint32_t>(part.vertices.size());
        for (int j = 0; j <= segments; j++) {
            float th = j * 2 * kPi / segments;
            Vertex(center + (u * std::cos(th) + v * std::sin(th)) * r, n);
        }
        for (int j = 0; j < segments; j++) Triangle(mid, ring + j, ring + j + 1);
    }
}

void MeshBuilder::Geosphere(const Vec3& c, float r, int frequency) {
    // The golden ratio places these 12 corners on a regular icosahedron, whose 20 faces are listed
    // below.
    const float t = 1.6180340f;
    const Vec3 corners[12] = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                              {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    static const int faces[20][3] = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},  {0, 7, 10}, {0, 10, 11}, {1, 5, 9}, {5, 11, 4},
                                     {11, 10, 2}, {10, 7, 6}, {7, 1, 8},  {3, 9, 4},  {3, 4, 2},   {3, 2, 6}, {3, 6, 8},
                                     {3, 8, 9},  {4, 9, 5},  {2, 4, 11}, {6, 2, 10}, {8, 6, 7},   {9, 8, 1}};
    // Each face is split into f * f triangles: a frequency of 4 gives 320, 5 gives 500 and 1
    // leaves the plain icosahedron. Values below 1 count as 1.
    const int f = std::max(1, frequency);
    // a point where faces meet is one vertex of all of them, so the surface has no cracks
    std::map<std::array<long, 3>, uint32_t> made;
    auto point = [&](const Vec3& a, const Vec3& b, const Vec3& d, int i, int j) {
        // The point is i steps towards b and j steps towards d on the flat face, then pushed out
        // to the unit sphere.
        Vec3 n = (a + (b - a) * (static_cast<float>(i) / f) + (d - a) * (static_cast<float>(j) / f)).Normalized();
        // Two faces reach the same edge point through different sums, so their floats can differ
        // slightly. Rounding to steps of 0.00001 makes the keys agree.
        std::array<long, 3> key{std::lround(n.x * 1e5f), std::lround(n.y * 1e5f), std::lround(n.z * 1e5f)};
        auto it = made.find(key);
        if (it != made.end()) return it->second;
        uint32_t v = Vertex(c + n * r, n, std::atan2(n.z, n.x) / (2 * kPi) + 0.5f, n.y * 0.5f + 0.5f);
        made.emplace(key, v);
        return v;
    };
    for (int k = 0; k < 20; k++) {
        const Vec3 a = corners[faces[k][0]], b = corners[faces[k][1]], d = corners[faces[k][2]];
        for (int i = 0; i < f; i++) {
            for (int j = 0; i + j < f; j++) {
                Triangle(point(a, b, d, i, j), point(a, b, d, i + 1, j), point(a, b, d, i, j + 1));
                // This is the upside-down triangle between two upright ones, and the last cell of
                // a strip has none. With f = 4 a face gets 10 upright and 6 inverted, 16 together.
                if (i + j + 1 < f) Triangle(point(a, b, d, i + 1, j), point(a, b, d, i + 1, j + 1), point(a, b, d, i, j + 1));
            }
        }
    }
}

// The ring stands in the xy plane and faces -z. An inner radius of 0 gives a filled disc.
void MeshBuilder::Ring(const Vec3& c, float inner, float outer, int segments) {
    Vec3 n{0, 0, -1};
    uint32_t first = static_cast<uint32_t>(part.vertices.size());
    for (int j = 0; j <= segments; j++) {
        float th = j * 2 * kPi / segments;
        Vec3 d{std::cos(th), std::sin(th), 0};
        Vertex(c + d * inner, n);
        Vertex(c + d * outer, n);
    }
    for (int j = 0; j < segments; j++) {
        uint32_t i = first + j * 2;
        Triangle(i, i + 2, i + 3);
        Triangle(i, i + 3, i + 1);
    }
}

// Keeps the triangles whose three corners pass the test.
static void KeepTriangles(MeshPart& p, const std::function<bool(const MeshVertex&)>& keep) {
    std::vector<uint32_t> kept;
    for (size_t t = 0; t + 2 < p.indices.size(); t += 3) {
        if (keep(p.vertices[p.indices[t]]) && keep(p.vertices[p.indices[t + 1]]) && keep(p.vertices[p.indices[t + 2]])) {
            kept.insert(kept.end(), p.indices.begin() + t, p.indices.begin() + t + 3);
        }
    }
    // The vertices stay where they are, some of them now unused, so the remaining indices hold and
    // later shapes can still be appended.
    p.indices = kept;
}

static MeshPart Primitive(const std::function<void(MeshBuilder&)>& make) {
    MeshBuilder b;
    b.SetColor(kPrimitive);
    make(b);
    return b.Finish();
}

static std::vector<MeshPart> Goal() {
    // w is half the clear width and h the clear height, so the opening is 17.6 by 5.86. The posts
    // and the bar lie wholly outside it, which is why their centre lines are moved out by r.
    const float w = 8.8f, h = 5.86f, d = 4.8f, r = 0.15f;
    MeshBuilder frame;
    frame.SetColor(kWhite);
    frame.Tube({-w - r, 0, 0}, {-w - r, h + 2 * r, 0}, r, 16, true);
    frame.Tube({w + r, 0, 0}, {w + r, h + 2 * r, 0}, r, 16, true);
    // The bar reaches the outer sides of the posts at w + 2 * r = 9.1, and its underside lies
    // exactly at h.
    frame.Tube({-w - 2 * r, h + r, 0}, {w + 2 * r, h + r, 0}, r, 16, true);
    MeshBuilder back;
    back.SetColor({0.75f, 0.75f, 0.78f, 1});
    back.part.style.tinted = false;
    const float s = 0.06f;
    back.Tube({-w, h, d}, {w, h, d}, s, 8, false);
    back.Tube({-w, 0, d}, {w, 0, d}, s, 8, false);
    back.Tube({-w, 0, d}, {-w, h, d}, s, 8, false);
    back.Tube({w, 0, d}, {w, h, d}, s, 8, false);
    back.Tube({-w, h, 0}, {-w, h, d}, s, 8, false);
    back.Tube({w, h, 0}, {w, h, d}, s, 8, false);
    // The net is a separate part because a part has one look and one colour, and this one is
    // blended.
    MeshBuilder net(Look::Net);
    net.SetColor({1, 1, 1, 0.9f});
    net.part.style.transparent = true;
    net.part.style.doubleSided = true;
    net.part.style.tinted = false;
    // uv in world units so the grid keeps its mesh size on every face
    auto face = [&](Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 n, float su, float sv) {
        uint32_t a = net.Vertex(p0, n, 0, 0), b = net.Vertex(p1, n, su, 0), c = net.Vertex(p2, n, su, sv), e = net.Vertex(p3, n, 0, sv);
        net.Triangle(a, b, c);
        net.Triangle(a, c, e);
    };
    // The back, the roof and the two sides, each with its normal towards the inside of the goal.
    face({-w, 0, d}, {w, 0, d}, {w, h, d}, {-w, h, d}, {0, 0, -1}, 2 * w, h);
    face({-w, h, 0}, {w, h, 0}, {w, h, d}, {-w, h, d}, {0, -1, 0}, 2 * w, d);
    face({-w, 0, 0}, {-w, 0, d}, {-w, h, d}, {-w, h, 0}, {1, 0, 0}, d, h);
    face({w, 0, 0}, {w, 0, d}, {w, h, d}, {w, h, 0}, {-1, 0, 0}, d, h);
    return {frame.Finish(), back.Finish(), net.Finish()};
}

static std::vector<MeshPart> Arrow() {
    MeshBuilder b(Look::Arrow);
    b.part.style.params = PartParams::AnimatorCycle;  // the charge fills once a second
    b.part.style.cycle = 1;
    b.part.style.transparent = true;
    b.part.style.doubleSided = true;
    b.SetColor({1, 0.85f, 0.2f, 1});
    Vec3 n = kVecUp;
    // The arrow lies flat along +z with a length of 1, so scaling z sets its length. The shaft
    // ends at 0.66 and the head starts at 0.62, so no gap can show between them.
    b.Quad({-0.09f, 0, 0}, {0.09f, 0, 0}, {0.09f, 0, 0.66f}, {-0.09f, 0, 0.66f}, n);
    uint32_t l = b.Vertex({-0.24f, 0, 0.62f}, n), r = b.Vertex({0.24f, 0, 0.62f}, n), t = b.Vertex({0, 0, 1}, n);
    b.Triangle(l, r, t);
    return {b.Finish()};
}

static std::vector<MeshPart> Target() {
    MeshBuilder b(Look::Unlit);
    b.part.style.transparent = true;
    b.part.style.doubleSided = true;
    b.SetColor({1, 0.2f, 0.15f, 1});
    // The outer ring is 1 unit across. The four bars run from 0.14 to 0.36, leaving gaps to the
    // dot at 0.07 and to the ring at 0.42.
    b.Ring({0, 0, 0}, 0.42f, 0.5f, 48);
    b.Ring({0, 0, 0}, 0.0f, 0.07f, 20);
    Vec3 n{0, 0, -1};
    const float t = 0.025f, a = 0.14f, e = 0.36f;
    b.Quad({-t, a, 0}, {t, a, 0}, {t, e, 0}, {-t, e, 0}, n);
    b.Quad({-t, -e, 0}, {t, -e, 0}, {t, -a, 0}, {-t, -a, 0}, n);
    b.Quad({a, -t, 0}, {e, -t, 0}, {e, t, 0}, {a, t, 0}, n);
    b.Quad({-e, -t, 0}, {-a, -t, 0}, {-a, t, 0}, {-e, t, 0}, n);
    return {b.Finish()};
}

static std::vector<MeshPart> Marker() {
    MeshBuilder b(Look::Unlit);
    b.part.style.transparent = true;
    b.part.style.doubleSided = true;
    b.SetColor({1, 1, 1, 0.75f});
    // Ring makes upright rings facing -z; this one lies on the ground facing up, so its vertices
    // are written out here.
    const int n = 40;
    for (int j = 0; j <= n; j++) {
        float th = j * 2 * kPi / n;
        Vec3 d{std::cos(th), 0, std::sin(th)};
        b.Vertex(d * 0.38f, kVecUp);
        b.Vertex(d * 0.5f, kVecUp);
    }
    for (int j = 0; j < n; j++) {
        b.Triangle(j * 2, j * 2 + 2, j * 2 + 3);
        b.Triangle(j * 2, j * 2 + 3, j * 2 + 1);
    }
    return {b.Finish()};
}

static std::vector<MeshPart> Flag() {
    MeshBuilder pole;
    pole.SetColor(kWhite);
    pole.part.style.tinted = false;
    pole.Tube({0, 0, 0}, {0, 1, 0}, 0.015f, 8, true);
    MeshBuilder cloth;
    cloth.SetColor({1, 0.8f, 0.1f, 1});
    cloth.part.style.doubleSided = true;
    const int n = 6;
    for (int i = 0; i <= n; i++) {
        // The wave is 0 at i = 0, so the cloth starts on the pole. Its lower edge climbs from 0.7
        // to 0.76, which narrows the cloth from 0.28 to 0.22 towards the free end.
        float x = 0.32f * i / n, z = 0.03f * std::sin(i * 1.3f);
        cloth.Vertex({x, 0.7f + 0.06f * i / n, z}, {0, 0, -1});
        cloth.Vertex({x, 0.98f, z}, {0, 0, -1});
    }
    for (int i = 0; i < n; i++) {
        uint32_t k = i * 2;
        cloth.Triangle(k, k + 2, k + 3);
        cloth.Triangle(k, k + 3, k + 1);
    }
    return {pole.Finish(), cloth.Finish()};
}

static std::vector<MeshPart> Board() {
    MeshBuilder frame;
    frame.SetColor({0.22f, 0.23f, 0.26f, 1});
    frame.part.style.tinted = false;
    // The frame fills z from -0.46 to 0.5. The face sits at -0.5, clear of it, so the two do not
    // fight for the same depth.
    frame.Box({0, 0, 0.02f}, {1, 1, 0.96f});
    MeshBuilder face(Look::Board);
    face.part.style.params = PartParams::FaceAspect;
    face.SetColor({0.1f, 0.35f, 0.85f, 1});
    face.Quad({-0.5f, -0.5f, -0.5f}, {0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, -0.5f}, {-0.5f, 0.5f, -0.5f}, {0, 0, -1});
    return {frame.Finish(), face.Finish()};
}

// The crowd's slope in columns: its fog is worked out at the vertices, so a piece must stay
// under PitchMarkings::kPiece across at the levels' sizes (240 x 24 x 16: 12 x 13 units).
static constexpr int kCrowdColumns = 20;

// Only what stands above the ground (y = 0): nothing is drawn where the ground hides it.
static std::vector<MeshPart> Stands() {
    MeshBuilder concrete;
    concrete.SetColor({0.55f, 0.56f, 0.6f, 1});
    concrete.part.style.tinted = false;
    concrete.Quad({-0.5f, 0, 0.5f}, {0.5f, 0, 0.5f}, {0.5f, 0.5f, 0.5f}, {-0.5f, 0.5f, 0.5f}, {0, 0, 1});  // back
    for (int side = 0; side < 2; side++) {
        float x = side ? 0.5f : -0.5f;
        Vec3 n{side ? 1.0f : -1.0f, 0, 0};
        // Each side wall is a triangle from the middle of the ground edge back to the wall and up
        // to its top.
        uint32_t i0 = concrete.Vertex({x, 0, 0}, n), i1 = concrete.Vertex({x, 0, 0.5f}, n), i2 = concrete.Vertex({x, 0.5f, 0.5f}, n);
        concrete.Triangle(i0, i1, i2);
    }
    // The rim's lower front edge is at y = 0.46 and z = 0.42, just where the crowd's slope ends.
    concrete.Box({0, 0.48f, 0.46f}, {1, 0.04f, 0.08f});  // the top rim
    MeshBuilder crowd(Look::Crowd);
    crowd.part.style.texture = "crowd";
    crowd.part.style.params = PartParams::ScaleTiling;  // a tile of 16 x 8 people
    crowd.part.style.tileX = 16;
    crowd.part.style.tileY = 8;
    crowd.SetColor(kWhite);
    // the slope from (y, z) = (-0.5, -0.5), v = 0, to (0.46, 0.42), v = 1, from where it leaves the ground
    Vec3 n = Vec3{0, 1, -1}.Normalized();
    // The slope reaches y = 0 at v = 0.5 / 0.96 = 0.521, where z is -0.021. Starting v there and
    // not at 0 keeps the picture's scale as if the slope went on below the ground.
    const float v0 = 0.5f / 0.96f, z0 = -0.5f + 0.92f * v0;
    for (int k = 0; k <= kCrowdColumns; k++) {
        float u = static_cast<float>(k) / kCrowdColumns, x = u - 0.5f;
        crowd.Vertex({x, 0, z0}, n, u, v0);
        crowd.Vertex({x, 0.46f, 0.42f}, n, u, 1);
    }
    for (uint32_t k = 0; k < kCrowdColumns; k++) {
        crowd.Triangle(2 * k, 2 * k + 2, 2 * k + 3);
        crowd.Triangle(2 * k, 2 * k + 3, 2 * k + 1);
    }
    return {concrete.Finish(), crowd.Finish()};
}

static std::vector<MeshPart> Head(int segments, int rings) {
    MeshBuilder skin;
    skin.SetColor({0.93f, 0.74f, 0.6f, 1});
    // A height of twice the radius makes the capsule a sphere.
    skin.Capsule({0, 0, 0}, 0.5f, 1, segments, rings);
    MeshBuilder hair;
    hair.SetColor({0.2f, 0.12f, 0.07f, 1});
    hair.part.style.tinted = false;
    hair.Capsule({0, 0.015f, -0.01f}, 0.52f, 1.04f, segments, rings);
    // The hairline slopes: the cut is at y = 0.01 for z = -0.5 and at 0.23 for z = 0.5, so the
    // hair hangs lower at the back than over the face.
    KeepTriangles(hair.part, [](const MeshVertex& v) { return v.py > 0.12f + 0.22f * v.pz; });
    // The eyes are added after the cut, which would remove them: at z = 0.45 it keeps only what is
    // above 0.219. They share the hair's part and so its colour.
    hair.Capsule({0.16f, 0.06f, 0.45f}, 0.05f, 0.1f, 6, 2);  // eyes
    hair.Capsule({-0.16f, 0.06f, 0.45f}, 0.05f, 0.1f, 6, 2);
    return {skin.Finish(), hair.Finish()};
}

static std::vector<MeshPart> Boot() {
    MeshBuilder boot;
    boot.SetColor({0.08f, 0.08f, 0.1f, 1});
    boot.Box({0, -0.05f, -0.12f}, {0.6f, 0.7f, 0.76f});
    boot.Box({0, -0.2f, 0.3f}, {0.56f, 0.4f, 0.4f});
    MeshBuilder stripe;
    stripe.SetColor(kWhite);
    stripe.part.style.tinted = false;
    // The stripe is 0.62 wide against the boot's 0.6, so it stands out by 0.01 on each side and is
    // not hidden inside.
    stripe.Box({0, -0.1f, 0.02f}, {0.62f, 0.1f, 0.5f});
    return {boot.Finish(), stripe.Finish()};
}

// The shapes are about one unit in size and are centred or stand on y = 0, apart from the goal,
// which has its real measures. An unknown name gives an empty list, which BuildAll reports as an
// error.
std::vector<MeshPart> MeshBuilder::Build(const std::string& name) {
    if (name == "box") return {Primitive([](MeshBuilder& b) { b.Box({0, 0, 0}, {1, 1, 1}); })};
    if (name == "sphere") return {Primitive([](MeshBuilder& b) { b.Geosphere({0, 0, 0}, 0.5f, 4); })};
    // The capsule is 2 high and 1 across, while the cylinder below is 1 in both.
    if (name == "capsule") return {Primitive([](MeshBuilder& b) { b.Capsule({0, 0, 0}, 0.5f, 2, 12, 4); })};
    if (name == "cylinder") return {Primitive([](MeshBuilder& b) { b.Tube({0, -0.5f, 0}, {0, 0.5f, 0}, 0.5f, 24, true); })};
    if (name == "plane") {
        MeshPart p = Primitive([](MeshBuilder& b) {
            b.Quad({-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, kVecUp);
        });
        p.style.doubleSided = true;
        return {p};
    }
    if (name == "ball") {
        MeshBuilder b(Look::Ball);
        b.SetColor(kWhite);
        b.Geosphere({0, 0, 0}, 0.5f, 5);
        return {b.Finish()};
    }
    if (name == "pitch") {
        MeshBuilder b(Look::Pitch);
        b.part.style.params = PartParams::FieldSize;
        b.part.style.apron = 30;  // grass beyond the lines, behind the goal and past the touchlines
        b.part.style.ground = true;
        b.SetColor(PitchMarkings::kGrass);
        b.Quad({-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, kVecUp);
        return {b.Finish()};
    }
    if (name == "goal") return Goal();
    if (name == "arrow") return Arrow();
    if (name == "target") return Target();
    if (name == "marker") return Marker();
    if (name == "flag") return Flag();
    if (name == "board") return Board();
    if (name == "stands") return Stands();
    if (name == "head") return Head(14, 7);
    if (name == "boot") return Boot();
    return {};
}

// An empty list means the mesh has no version at that level. A version that exists must have as
// many parts as the fine mesh, with the same looks in the same order, or BuildAll fails.
std::vector<MeshPart> MeshBuilder::BuildCoarse(const std::string& name, int level) {
    if (level < 1 || level > kCoarseLevels) return {};
    // Levels 1, 2 and 3 use frequencies 3, 2 and 1, which is 180, 80 and 20 triangles against the
    // fine sphere's 320.
    if (name == "sphere") return {Primitive([level](MeshBuilder& b) { b.Geosphere({0, 0, 0}, 0.5f, 4 - level); })};
    if (level > 2) return {};
    bool tiny = level == 2;
    if (name == "capsule") return {Primitive([tiny](MeshBuilder& b) { b.Capsule({0, 0, 0}, 0.5f, 2, tiny ? 6 : 8, tiny ? 2 : 3); })};
    if (name == "cylinder") return {Primitive([tiny](MeshBuilder& b) { b.Tube({0, -0.5f, 0}, {0, 0.5f, 0}, 0.5f, tiny ? 6 : 10, true); })};
    if (name == "head") return tiny ? Head(8, 4) : Head(10, 5);
    if (name == "ball") {
        MeshBuilder b(Look::Ball);
        b.SetColor(kWhite);
        b.Geosphere({0, 0, 0}, 0.5f, tiny ? 2 : 3);
        return {b.Finish()};
    }
    return {};
}

// A sphere's faces lie closer to it than a capsule's or a cylinder's rings: its coarse versions
// serve larger sizes (the coarse one at most 0.67 pixels inside the sphere, the tiny one 0.78, the
// icosahedron 0.92). Only spheres have a third level: a four-sided capsule is as close to its
// shape at 6 pixels across, but a figure's leg then shows through its shorts' ends in stripes.
float MeshBuilder::CoarseBelow(const std::string& name, int level) {
    if (level == 3) return name == "sphere" ? 9 : 0;
    float pixels = name == "sphere" ? 48 : 24;
    return level == 2 ? pixels / 2 : pixels;
}

// The zero leaves the length along y out, so a long thin capsule is measured by its thickness.
Vec3 MeshBuilder::Across(const std::string& name) {
    if (name == "capsule" || name == "cylinder") return {1, 0, 1};
    return {1, 1, 1};
}

const std::vector<std::string>& MeshBuilder::Names() {
    static const std::vector<std::string> names = {"box",  "sphere", "capsule", "cylinder", "plane", "ball",   "pitch", "goal",
                                                    "arrow", "target", "flag",    "board",    "stands", "head", "boot", "marker"};
    return names;
}

// On failure the error names the mesh, and out still holds the meshes finished before it.
bool MeshBuilder::BuildAll(std::vector<BuiltMesh>& out, std::string& error) {
    out.clear();
    for (const std::string& name : Names()) {
        std::vector<MeshPart> parts = Build(name);
        if (parts.empty()) {
            error = "mesh '" + name + "' has no parts";
            return false;
        }
        for (size_t i = 0; i < parts.size(); i++) {
            if (!ValidatePart(parts[i], error)) {
                error = "mesh '" + name + "' part " + std::to_string(i) + ": " + error;
                return false;
            }
        }
        // a coarse version stands in for the fine one: the same parts, drawn the same way
        BuiltMesh built{name, std::move(parts), {}, Across(name), {}};
        for (int level = 1; level <= kCoarseLevels; level++) {
            std::vector<MeshPart>& version = built.coarse[level - 1];
            version = BuildCoarse(name, level);
            built.below[level - 1] = CoarseBelow(name, level);
            const std::string which = "level " + std::to_string(level);
            // An empty version is allowed; one with another number of parts could not take the
            // fine mesh's place part by part.
            if (!version.empty() && version.size() != built.parts.size()) {
                error = "mesh '" + name + "': its " + which + " version has other parts";
                return false;
            }
            for (size_t i = 0; i < version.size(); i++) {
                const MeshPart& p = version[i];
                if (!ValidatePart(p, error) || p.style.look != built.parts[i].style.look) {
                    error = "mesh '" + name + "' " + which + " part " + std::to_string(i) + ": " + (error.empty() ? "another look" : error);
                    return false;
                }
            }
        }
        out.push_back(std::move(built));
    }
    return true;
}

// A part's texture name has to be listed here to pass ValidatePart; the stands' crowd uses this
// one.
const std::vector<std::string>& TextureNames() {
    static const std::vector<std::string> names = {"crowd"};
    return names;
}

// The checks run in order and stop at the first failure, which leaves its reason in error. Later
// checks rely on earlier ones: valid indices prove there is at least one vertex before the colours
// are compared with the first.
bool ValidatePart(const MeshPart& p, std::string& error) {
    const PartStyle& s = p.style;
    if (p.indices.empty() || p.indices.size() % 3 != 0) {
        error = "the indices are not whole triangles";
        return false;
    }
    for (uint32_t i : p.indices) {
        if (i >= p.vertices.size()) {
            error = "index " + std::to_string(i) + " past the " + std::to_string(p.vertices.size()) + " vertices";
            return false;
        }
    }
    // the renderer takes a triangle's colour from one of its corners
    for (const MeshVertex& v : p.vertices) {
        const MeshVertex& f = p.vertices[0];
        if (v.r != f.r || v.g != f.g || v.b != f.b || v.a != f.a) {
            error = "its vertices are not all of one colour";
            return false;
        }
    }
    // what each look reads of its parameters and textures
    struct Need {
        Look look;
        PartParams params;
        bool texture;
        bool blends;
        bool drawable;  // a mesh may use it (the others are the renderer's own)
    };
    // A look needs a row in this table before a mesh can use it; one without a row is refused like
    // the renderer's own looks.
    static const Need needs[] = {
        {Look::Lit, PartParams::None, false, false, true},          {Look::Pitch, PartParams::FieldSize, false, false, true},
        {Look::Ball, PartParams::None, false, false, true},         {Look::Net, PartParams::None, false, true, true},
        {Look::Crowd, PartParams::ScaleTiling, true, false, true},  {Look::Arrow, PartParams::AnimatorCycle, false, true, true},
        {Look::Unlit, PartParams::None, false, false, true},        {Look::Board, PartParams::FaceAspect, false, false, true},
        {Look::Shadow, PartParams::None, false, true, false},       {Look::Particle, PartParams::None, false, true, false},
        {Look::Markings, PartParams::FieldSize, false, false, false},
    };
    const Need* need = nullptr;
    for (const Need& n : needs) {
        if (n.look == s.look) need = &n;
    }
    if (!need || !need->drawable) {
        error = "look " + std::to_string(static_cast<int>(s.look)) + " is not a mesh's";
        return false;
    }
    if (s.params != need->params) {
        error = "look " + std::to_string(static_cast<int>(s.look)) + " takes parameters of kind " + std::to_string(static_cast<int>(need->params)) +
                ", the part gives kind " + std::to_string(static_cast<int>(s.params));
        return false;
    }
    bool known = false;
    for (const std::string& t : TextureNames()) known = known || t == s.texture;
    // This fails when a texture is needed but absent, given but not needed, or given under an
    // unknown name.
    if (need->texture != !s.texture.empty() || (!s.texture.empty() && !known)) {
        error = need->texture ? "needs one of the renderer's textures, has '" + s.texture + "'" : "samples no texture, has '" + s.texture + "'";
        return false;
    }
    if (need->blends && !s.transparent) {
        error = "its look blends, so it must be drawn see-through";
        return false;
    }
    // The comparisons are written as negations so that a NaN fails them too. An apron of 0 passes,
    // while the tile counts and the cycle must be above 0.
    if ((s.params == PartParams::FieldSize && !(s.apron >= 0)) || (s.params == PartParams::ScaleTiling && !(s.tileX > 0 && s.tileY > 0)) ||
        (s.params == PartParams::AnimatorCycle && !(s.cycle > 0))) {
        error = "its parameters' sizes must be positive";
        return false;
    }
    return true;
}
