#pragma once
// Draws the world's 3D entities through the render camera (the active camera of greatest depth):
// the opaque meshes front to back, one instanced draw per part of a mesh however many entities
// show it; the sky where they left the frame empty; contact shadows; see-through meshes back to
// front; and the effect particles. How a part draws is the part's own data (PartStyle): its look,
// its parameters, its texture, its sides.

#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include "platform/desktop/EffectParticles.h"
#include "platform/desktop/GlProgram.h"
#include "platform/desktop/Mat4.h"
#include "platform/desktop/MeshLibrary.h"

class Entity;
class Game;

class SceneRenderer {
public:
    SceneRenderer() = default;
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    bool Init(std::string& error);
    // Into the bound framebuffer, which is width x height pixels.
    void Draw(Game& game, int width, int height);
    int DrawCalls() const { return drawCalls; }
    long Triangles() const { return triangles; }  // of the meshes in the last frame

private:
    // A pitch's grass and markings, baked for one field size.
    struct Field {
        float sizeX, sizeZ, apron;
        GLuint texture;
        float scale[2], offset[2];  // from the field's half-span to the texture's texel centres
    };
    struct Item {
        const GpuPart* part;
        DrawInstance instance;
        float distance;
        bool mirrored;  // a mirroring scale turns the winding over
        bool fogged;    // the part reaches past the fog's start
        const Field* field;  // the baked field a pitch part samples, or none
    };
    // Copies of one part drawn by one instanced call.
    struct Group {
        const GpuPart* part;
        bool mirrored;
        bool fogged;  // some copy reaches past the fog's start
        const Field* field;
        size_t first, count;  // in the instance buffer
    };
    struct Blob {
        Vec3 at;
        float radius;
        float alpha;
    };

    void Collect(Game& game, Entity& e);
    void AddMesh(Game& game, Entity& e);
    const Field& FieldFor(float sizeX, float sizeZ, float apron);
    void DrawSky(Game& game, const Entity& cam, float aspect);
    void GroupOpaque();
    void GroupSeeThrough();
    void DrawGroup(const Group& g);
    void UploadDynamic(const Entity& cam);
    void DrawDynamic(Look look, size_t first, size_t count, bool fogged);
    void PushQuad(const Vec3& c, const Vec3& du, const Vec3& dv, const Color& col, float shape);

    static constexpr int kLooks = 10;

    GlProgram& Use(Look look, bool fogged);
    void SetCulling(int mode);

    MeshLibrary meshes;
    GlProgram programs[kLooks][2];  // per Look, without and with fog
    GlProgram* current = nullptr;
    int culling = -1;  // unknown
    GlProgram skyProgram;
    GLuint skyVao = 0;
    GLuint dynVao = 0, dynVbo = 0;
    GLuint instanceVbo = 0;
    std::map<std::string, GLuint> textures;  // by the names parts give
    GLuint ballPattern = 0;  // the ball's panels (BallPattern), a cube map on texture unit 1
    std::list<Field> fields;  // kept in place: items and groups point at them
    std::vector<Item> opaque, see;
    std::vector<Group> opaqueGroups, seeGroups;
    std::vector<DrawInstance> instances;
    std::vector<Blob> blobs;
    std::vector<Particle> particles;
    std::vector<MeshVertex> dynamic;
    std::set<std::string> warned;
    Vec3 cameraPosition;
    Quat cameraRotation;
    static constexpr float kCoarseBelowPixels = 24, kTinyBelowPixels = 12;  // across (MeshBuilder::Across)
    float pixelsPerUnit = 1;  // on screen, of a length one unit away across the view
    float stepShare = 0;  // of the physics step the clock has run past the last one
    float ground = 0;
    bool groundFound = false;
    size_t shadowVerts = 0;
    int drawCalls = 0;
    long triangles = 0;
};
