#pragma once
// The named meshes of MeshBuilder, checked and uploaded to the GPU once. Each part draws
// instanced: its vertex array reads the per-vertex data from the part's buffers and, one per
// instance, a DrawInstance from the instance buffer bound with SetInstanceLayout.

#include <map>
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include "platform/desktop/MeshBuilder.h"

struct GpuPart {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    float reach = 0;  // the farthest a vertex lies from the part's origin
    Vec3 low, high;   // the box around its vertices
    PartStyle style;
    GLuint texture = 0;  // the style's texture, or none
    float color[4] = {1, 1, 1, 1};  // its vertices' one colour (ValidatePart)
};

// What one drawn copy of a part needs: its model matrix (the top three rows), the inverse
// transpose for its normals (three columns), its colour (the part's own, or the tint with the
// part's alpha: the vertices' colour is then not read) and its shader parameters.
struct DrawInstance {
    float row[3][4];
    float normal[3][3];
    float color[4];
    float params[4];
    float useColor;  // 1: the part is tinted (read by the pitch's looks, whose vertices carry their colours)
};

class MeshLibrary {
public:
    MeshLibrary() = default;
    ~MeshLibrary();
    MeshLibrary(const MeshLibrary&) = delete;
    MeshLibrary& operator=(const MeshLibrary&) = delete;

    // textures: the renderer's textures by name, for the parts that sample one. instances: the
    // buffer every part's vertex array reads its instances from, from its start (the draws give
    // a base instance), or 0 to set it before each draw. False with the fault of a mesh that
    // fails ValidatePart.
    bool Init(const std::map<std::string, GLuint>& textures, GLuint instances, std::string& error);
    // Null for a name MeshBuilder does not know. level: its coarse version of that level
    // (MeshBuilder::BuildCoarse), or the finest coarser one it has, or the fine one.
    const std::vector<GpuPart>* Find(const std::string& name, int level = 0) const;
    // Where a mesh's coarse versions draw: MeshBuilder::Across and CoarseBelow of the mesh,
    // with the parts of each level as Find gives them; (1, 1, 1) and no parts for a name it does
    // not know. One lookup a drawn entity.
    struct Sizing {
        Vec3 across{1, 1, 1};
        float below[MeshBuilder::kCoarseLevels] = {};  // pixels across, of each coarse level
        const std::vector<GpuPart>* versions[1 + MeshBuilder::kCoarseLevels] = {};  // Find(name, level)
    };
    const Sizing& SizingOf(const std::string& name) const;

    // Vertex layout of MeshVertex on the bound VAO and VBO.
    static void SetVertexLayout();
    // Per-instance attributes on the bound VAO from the bound buffer, starting at a byte offset.
    static void SetInstanceLayout(size_t offset);
    // The values the instance attributes take where a vertex array does not read them: the
    // identity, the vertices' own colours.
    static void SetPlainInstance();

private:
    bool Upload(const std::string& name, const std::vector<MeshPart>& source, const std::map<std::string, GLuint>& textures,
                std::vector<GpuPart>& parts, std::string& error);

    GLuint instanceBuffer = 0;

    std::map<std::string, std::vector<GpuPart>> meshes, coarseMeshes[MeshBuilder::kCoarseLevels];  // of levels 1, 2, ...
    std::map<std::string, Sizing> sizing;
};
