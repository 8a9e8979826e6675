#pragma once
// The named meshes of MeshBuilder, uploaded to the GPU once.

#include <map>
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include "platform/desktop/MeshBuilder.h"

struct GpuPart {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
    Look look = Look::Lit;
    bool doubleSided = false;
    bool transparent = false;
    bool tinted = true;
};

class MeshLibrary {
public:
    MeshLibrary() = default;
    ~MeshLibrary();
    MeshLibrary(const MeshLibrary&) = delete;
    MeshLibrary& operator=(const MeshLibrary&) = delete;

    void Init();
    // Null for a name MeshBuilder does not know.
    const std::vector<GpuPart>* Find(const std::string& name) const;

    // Vertex layout of MeshVertex on the bound VAO and VBO.
    static void SetVertexLayout();

private:
    std::map<std::string, std::vector<GpuPart>> meshes;
};
