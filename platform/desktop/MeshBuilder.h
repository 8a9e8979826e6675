#pragma once
// The game's meshes, made in code. Each named mesh is one or more parts; a part has one look
// (how the shader colours it). Extents, in the mesh's own units before the entity's scale:
//   box        unit cube, centred                  sphere    diameter 1, centred
//   capsule    radius 0.5, height 2 along y        cylinder  diameter 1, height 1 along y, centred
//   plane      1 x 1 in xz, facing +y              ball      a football, diameter 1
//   pitch      unit plane in xz (the entity's scale is the field's size, +z edge = goal line)
//   goal       mouth 17.6 wide, 5.86 high, 4.8 deep; origin on the ground at the centre of the
//              goal line; the mouth faces -z and the net extends toward +z
//   arrow      flat on y = 0, from z = 0 to z = 1 along +z
//   target     ring and crosshair of diameter 1 in the xy plane, facing -z
//   flag       corner flag: pole from y = 0 to 1 at the origin, cloth toward +x
//   board      advertising board, unit cube centred, its face toward -z
//   stands     crowd block standing on y = 0 up to 0.5, x and z in [-0.5, 0.5]: the upper half
//              of a unit cube, the crowd on a slope rising toward +z
//   head       sphere of diameter 1 with hair        boot   a boot within the unit cube, toe +z
//   marker     a flat ring of diameter 1 on y = 0 (the ball's spot)

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/Math.h"

enum class Look {
    Lit = 0,       // vertex colour x tint, lit
    Pitch = 1,     // a pitch's grass (PitchMarkings' geometry is drawn in place of the part's)
    Ball = 2,      // pentagons and seams from the object-space position
    Net = 3,       // see-through grid, uv in world units
    Crowd = 4,     // the crowd texture
    Arrow = 5,     // charge fill along +z
    Unlit = 6,     // vertex colour x tint
    Board = 7,     // advertising face
    Shadow = 8,    // soft dark blob, uv in [-1, 1]
    Particle = 9,  // shape in normal.x, uv in [-1, 1]
    Markings = 10, // a pitch's lines (PitchMarkings)
};

struct MeshVertex {
    float px, py, pz;
    float nx, ny, nz;
    float u, v;
    float r, g, b, a;
};

// How a part's shader parameters follow the entity that draws it.
enum class PartParams {
    None,
    FieldSize,      // (scale.x, scale.z, apron): a field of the entity's size; the part reaches an
                    // apron beyond it on every side
    ScaleTiling,    // (scale.x / tile.x, |scale.yz| / tile.y): the texture repeats per tile
    FaceAspect,     // (scale.x, scale.y)
    AnimatorCycle,  // x: seconds into the entity's animator state, modulo the cycle; -1 without one
};

// Everything about a part but its geometry: what the renderer draws it with.
struct PartStyle {
    Look look = Look::Lit;
    bool doubleSided = false;
    bool transparent = false;
    bool tinted = true;  // the material colour applies
    PartParams params = PartParams::None;
    float apron = 0;            // FieldSize
    float tileX = 0, tileY = 0;  // ScaleTiling, in world units
    float cycle = 0;            // AnimatorCycle, seconds
    std::string texture;        // one of the renderer's textures, sampled with the uv
    bool ground = false;        // the entity's height is the ground, where contact shadows fall; the
                                // part draws after the opaque parts standing on it
};

struct MeshPart {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    PartStyle style;
};

// The textures the renderer makes, by name.
const std::vector<std::string>& TextureNames();
// Whether a part is drawable as described: indices within the vertices, its vertices of one
// colour, and the look's needs met (its parameters, its texture, see-through where it blends).
// False with what is wrong.
bool ValidatePart(const MeshPart& p, std::string& error);

class MeshBuilder {
public:
    // The parts of a named mesh; empty for an unknown name.
    static std::vector<MeshPart> Build(const std::string& name);
    // Fewer triangles for the same mesh where it shows small on screen: level L (1 to
    // kCoarseLevels) where it is under CoarseBelow(name, L) pixels across (its silhouette then
    // differs from the fine one's by under a pixel); empty when the mesh has no version that
    // coarse.
    static constexpr int kCoarseLevels = 3;
    static std::vector<MeshPart> BuildCoarse(const std::string& name, int level = 1);
    static float CoarseBelow(const std::string& name, int level);
    // Which of the entity's scales make a mesh's width across, where its coarse versions are
    // judged: a capsule or cylinder is as fine as it is thick, whatever its length.
    static Vec3 Across(const std::string& name);
    static const std::vector<std::string>& Names();
    // Every named mesh, each part checked with ValidatePart. False with the first fault.
    struct BuiltMesh {
        std::string name;
        std::vector<MeshPart> parts;
        std::vector<MeshPart> coarse[kCoarseLevels];  // of levels 1, 2, ...
        Vec3 across;
        float below[kCoarseLevels];  // CoarseBelow of each level
    };
    static bool BuildAll(std::vector<BuiltMesh>& out, std::string& error);

    explicit MeshBuilder(Look look = Look::Lit) { part.style.look = look; }
    MeshPart Finish();

    void SetColor(const Color& c) { color = c; }
    uint32_t Vertex(const Vec3& p, const Vec3& n, float u = 0, float v = 0);
    // Triangles are turned to face along their vertices' normals when the part is finished.
    void Triangle(uint32_t a, uint32_t b, uint32_t c);
    void Quad(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, const Vec3& n);
    void Box(const Vec3& center, const Vec3& size);
    // A capsule along y (a sphere when height is 2 * radius); yMin/yMax keep a band of it.
    void Capsule(const Vec3& center, float radius, float height, int segments, int rings);
    void Tube(const Vec3& a, const Vec3& b, float radius, int segments, bool caps);
    // A sphere from an icosahedron whose faces are cut into frequency^2 triangles pushed out
    // onto it: its faces stay as close to the sphere everywhere for far fewer triangles than
    // rings and segments, which crowd at the poles.
    void Geosphere(const Vec3& center, float radius, int frequency);
    void Ring(const Vec3& center, float inner, float outer, int segments);  // in the xy plane

    MeshPart part;

private:
    Color color;
};
