#include "platform/desktop/MeshLibrary.h"

#include <cstddef>

MeshLibrary::~MeshLibrary() {
    for (auto& [name, parts] : meshes) {
        for (GpuPart& p : parts) {
            glDeleteBuffers(1, &p.vbo);
            glDeleteBuffers(1, &p.ibo);
            glDeleteVertexArrays(1, &p.vao);
        }
    }
}

void MeshLibrary::SetVertexLayout() {
    const GLsizei stride = sizeof(MeshVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, px)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, nx)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, u)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(MeshVertex, r)));
}

void MeshLibrary::Init() {
    for (const std::string& name : MeshBuilder::Names()) {
        std::vector<GpuPart>& parts = meshes[name];
        for (const MeshPart& m : MeshBuilder::Build(name)) {
            GpuPart p;
            p.count = static_cast<GLsizei>(m.indices.size());
            p.look = m.look;
            p.doubleSided = m.doubleSided;
            p.transparent = m.transparent;
            p.tinted = m.tinted;
            glGenVertexArrays(1, &p.vao);
            glBindVertexArray(p.vao);
            glGenBuffers(1, &p.vbo);
            glBindBuffer(GL_ARRAY_BUFFER, p.vbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(MeshVertex)), m.vertices.data(), GL_STATIC_DRAW);
            glGenBuffers(1, &p.ibo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, p.ibo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(uint32_t)), m.indices.data(), GL_STATIC_DRAW);
            SetVertexLayout();
            parts.push_back(p);
        }
    }
    glBindVertexArray(0);
}

const std::vector<GpuPart>* MeshLibrary::Find(const std::string& name) const {
    auto it = meshes.find(name);
    return it == meshes.end() ? nullptr : &it->second;
}
