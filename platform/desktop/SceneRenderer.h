#pragma once
// Draws the world's 3D entities through the render camera (the active camera of greatest depth):
// the opaque meshes front to back (the ground after those standing on it), one instanced draw
// per part of a mesh however many entities show it; the sky where they left the frame empty;
// contact shadows; see-through meshes back to front; and the effect particles. How a part draws
// is the part's own data (PartStyle): its look, its parameters, its texture, its sides.
//
// The opaque parts that drew the same for the last few frames, with the sky, are kept drawn in a
// framebuffer of their own (the kept layer, colour and depth). A frame copies it into its own
// framebuffer and draws only the rest over it. What an opaque part draws is wholly its item (the
// part, its instance data, its fog and field) and the frame's view (camera, projection, viewport,
// render settings); the layer is drawn again as soon as one of its items or the view differs, bit
// for bit, from what it was drawn with, so it shows what drawing everything would. Of a frame
// that follows one drawn over the same layer, only the tiles the last frame drew into (its parts,
// shadows, particles and UI, by their bounds on screen) are copied back, and of those not the ones
// the caller leaves as they are (where only the same UI as the last frame's lies over the layer).

#include <list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <epoxy/gl.h>

#include "platform/Components.h"
#include "platform/desktop/EffectParticles.h"
#include "platform/desktop/GlProgram.h"
#include "platform/desktop/Mat4.h"
#include "platform/desktop/MeshLibrary.h"
#include "platform/desktop/TileMask.h"

class Entity;
class Game;

class SceneRenderer {
public:
    SceneRenderer() = default;
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    bool Init(std::string& error);
    // A frame into the framebuffer target, which is width x height pixels, in two steps. Prepare
    // walks the world and plans the layer; drawn: the tiles of target drawn into since the last
    // frame, which it marks afresh with what this frame's scene will draw over the layer
    // (whatever draws into target after it marks the rest). Draw then draws, leaving target
    // bound; left: tiles the caller leaves as they are, of those Untouched (none if null).
    void Prepare(Game& game, int width, int height, GLuint target, TileMask& drawn);
    void Draw(Game& game, const TileMask* left);
    // After Prepare: tiles (kColour) where target holds the layer as it is with only the last
    // frame's UI over it, and this frame's scene draws nothing. Only when the layer is used again
    // in the same target.
    const TileMask& Untouched() const { return untouched; }
    // After Prepare: whether the frame is drawn whole (no layer used again in the same target).
    bool Whole() const { return frameWhole; }
    bool KeepsLayer() const { return keepLayer; }
    int DrawCalls() const { return drawCalls; }   // both into the layer and the frame
    long Triangles() const { return triangles; }  // of the meshes in the last frame
    // False: every part is drawn every frame and no layer is kept.
    void SetKeepLayer(bool keep) { keepLayer = keep; }
    long LayerRedraws() const { return layerRedraws; }  // times the layer was drawn, all told
    long LayerFrames() const { return layerFrames; }    // frames drawn over the kept layer
    size_t LayerParts() const { return layerParts; }    // the opaque parts the layer holds
    float CopiedShare() const { return copiedShare; }   // of the layer, copied in the last frame
    size_t FrameParts() const { return frameParts; }    // the opaque parts drawn in the last frame

    // A piece of a pitch's geometry, uploaded.
    struct FieldMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei count = 0;
    };

private:
    // A pitch's grass and markings (PitchMarkings), made for one field size.
    struct Field {
        float sizeX, sizeZ, apron;
        FieldMesh grass, lines;
    };
    // Which entity's which part an item is, from one frame to the next.
    struct ItemKey {
        int entity, generation, part;
        bool operator==(const ItemKey& o) const { return entity == o.entity && generation == o.generation && part == o.part; }
        bool operator<(const ItemKey& o) const {
            return entity != o.entity ? entity < o.entity : generation != o.generation ? generation < o.generation : part < o.part;
        }
    };
    struct Item {
        ItemKey key;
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
    // Everything besides its own item that an opaque part's and the sky's pixels depend on: floats
    // only, compared bit for bit.
    struct View {
        float viewProj[16];
        float position[3], rotation[4];
        float fieldOfView, aspect, width, height;
        float fog, fogStart, fogEnd, fogColor[3], ambient[3];
    };
    static_assert(sizeof(View) == 36 * sizeof(float), "a View is floats only, compared as bytes");
    // An opaque item as the last frame drew it, and for how many frames in a row before it drew
    // the same.
    struct Kept {
        Item item;
        int steady;
        bool inLayer;
        bool matched;  // by an item of this frame
    };
    enum class LayerUse { None, Reuse, Redraw };
    struct Blob {
        Vec3 at;
        float radius;
        float alpha;
    };

    void Collect(Game& game, Entity& e);
    void AddMesh(Game& game, Entity& e);
    const Field& FieldFor(float sizeX, float sizeZ, float apron);
    void DrawSky(Game& game, const Entity& cam, float aspect);
    View ViewOf(const Camera& c, float aspect, int width, int height, const Mat4& viewProj, const RenderSettings& rs) const;
    static bool SameView(const View& a, const View& b);
    static bool SameDrawing(const Item& a, const Item& b);
    Kept* FindKept(const ItemKey& key, size_t guess);
    LayerUse PlanLayer(const View& view);
    void ResizeLayer(int width, int height);
    void DropLayer();
    void RestoreLayer(int width, int height, GLuint target, const TileMask& drawn, bool partly);
    void CopyBoxes(int width, int height, bool depth);
    void MarkPoints(TileMask& drawn, const Vec3* points, size_t count) const;
    void MarkItems(TileMask& drawn, const std::vector<Item>& items) const;
    void GroupOpaque(std::vector<Item>& items, std::vector<Group>& groups);
    void OrderAroundGround(std::vector<Group>& groups);
    bool ReachesBelowGroundAfterIt() const;
    void GroupSeeThrough();
    void DrawInstanced(GLsizei indices, const Group& g);
    void DrawGroup(const Group& g);
    void DrawField(const Group& g);
    void UploadDynamic(const Entity& cam);
    void DrawDynamic(Look look, size_t first, size_t count, bool fogged);
    void PushQuad(const Vec3& c, const Vec3& du, const Vec3& dv, const Color& col, float shape);

    static constexpr int kLooks = 11;

    GlProgram& Use(Look look, bool fogged);
    void SetDoubleSided(GlProgram& prog, bool doubleSided);  // prog: one of programs
    void SetCulling(int mode);

    MeshLibrary meshes;
    GlProgram programs[kLooks][2];  // per Look, without and with fog
    int doubleSidedSet[kLooks * 2] = {};  // each program's uDoubleSided; -1 unknown
    GlProgram* current = nullptr;
    int culling = -1;  // unknown
    GlProgram skyProgram, copyPrograms[2];  // the layer's colour; colour and depth
    GLuint copyVao = 0, copyVbo = 0;
    std::vector<float> copyCorners;  // of the boxes copied from the layer, in pixels
    GLuint skyVao = 0;
    GLuint dynVao = 0, dynVbo = 0;
    GLuint instanceVbo = 0;
    bool baseInstance = false;  // draws start their copies anywhere in instanceVbo
    std::map<std::string, GLuint> textures;  // by the names parts give
    GLuint ballPattern = 0;  // the ball's panels (BallPattern), a cube map on texture unit 1
    std::list<Field> fields;  // kept in place: items and groups point at them
    std::vector<Item> opaque, see, layerItems;
    std::vector<Group> opaqueGroups, seeGroups, layerGroups;
    std::vector<std::vector<const Item*>> groupMembers;
    std::vector<DrawInstance> instances;
    std::vector<Blob> blobs;
    std::vector<Particle> particles;
    std::vector<MeshVertex> dynamic;
    std::set<std::string> warned;
    Vec3 cameraPosition;
    Quat cameraRotation;
    float pixelsPerUnit = 1;  // on screen, of a length one unit away across the view
    float stepShare = 0;  // of the physics step the clock has run past the last one
    float ground = 0;
    bool groundFound = false;
    bool groundDepth = true;       // the ground writes its depth this frame
    size_t shadowVerts = 0;
    int drawCalls = 0;
    long triangles = 0;

    // frames an item (and the view) must draw the same before the layer takes it in
    static constexpr int kSteadyFrames = 4;
    bool keepLayer = true;
    GLuint layerFbo = 0, layerColor = 0, layerDepth = 0;
    int layerWidth = 0, layerHeight = 0;
    bool layerValid = false;
    View layerView{}, lastView{};
    bool lastViewSet = false;
    int viewSteady = 0;
    size_t layerParts = 0, frameParts = 0;
    float copiedShare = 0;
    GLuint heldTarget = 0;  // a framebuffer that holds the layer but where the last frame drew
    Mat4 viewProj;
    // the frame between Prepare and Draw
    Entity* frameCamera = nullptr;
    int frameWidth = 0, frameHeight = 0;
    GLuint frameTarget = 0;
    float frameAspect = 1;
    LayerUse frameLayer = LayerUse::None;
    bool frameWhole = true;
    TileMask lastDrawn, untouched;
    std::vector<TileMask::Box> boxes;
    long layerRedraws = 0, layerFrames = 0;
    std::vector<Kept> kept, keptNext;  // the last frame's opaque items, in the order drawn
    std::vector<std::pair<ItemKey, size_t>> keptIndex;  // kept by key, made when the order changed
};
