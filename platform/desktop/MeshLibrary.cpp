/*
 * Turns the meshes that MeshBuilder makes into vertex arrays and buffers on the GPU and answers
 * lookups by name and coarseness. Init builds the whole set, Upload creates the GL objects part by
 * part, and a sizing entry per name ties the fine and coarse versions together for Find. The two
 * layout methods record attributes into whichever vertex array is bound, so the array and its
 * source buffer must be bound before them. A GL context has to be current for everything but the
 * lookups.
 */
#include "platform/desktop/MeshLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

// The coarse maps are listed by hand, so this list must grow along with
// MeshBuilder::kCoarseLevels. Parts uploaded before a failed Init are freed here too.
MeshLibrary::~MeshLibrary() {
    for (auto* all : {&meshes, &coarseMeshes[0], &coarseMeshes[1], &coarseMeshes[2]}) {
        for (auto& [name, parts] : *all) {
            for (GpuPart& p : parts) {
                glDeleteBuffers(1, &p.vbo);
                glDeleteBuffers(1, &p.ibo);
                glDeleteVertexArrays(1, &p.vao);
            }
        }
    }
}

// Each pointer call captures the buffer bound to GL_ARRAY_BUFFER at that moment, so the part's
// vertex buffer must be bound first.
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

// Locations 4-6 the model rows, 7-9 the normal columns, 10 the colour, 11 the parameters,
// 12 whether the colour applies.
void MeshLibrary::SetInstanceLayout(size_t offset) {
    // The offset is in bytes and picks the instance a draw starts from: 2 * sizeof(DrawInstance)
    // begins at the third one.
    const GLsizei stride = sizeof(DrawInstance);
    auto at = [offset](size_t field) { return reinterpret_cast<void*>(offset + field); };
    for (GLuint i = 0; i < 3; i++) {
        glEnableVertexAttribArray(4 + i);
        glVertexAttribPointer(4 + i, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(DrawInstance, row) + i * 4 * sizeof(float)));
        // A divisor of 1 advances the attribute once per instance instead of once per vertex.
        glVertexAttribDivisor(4 + i, 1);
        glEnableVertexAttribArray(7 + i);
        glVertexAttribPointer(7 + i, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(DrawInstance, normal) + i * 3 * sizeof(float)));
        glVertexAttribDivisor(7 + i, 1);
    }
    glEnableVertexAttribArray(10);
    glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(DrawInstance, color)));
    glVertexAttribDivisor(10, 1);
    glEnableVertexAttribArray(11);
    glVertexAttribPointer(11, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(DrawInstance, params)));
    glVertexAttribDivisor(11, 1);
    glEnableVertexAttribArray(12);
    glVertexAttribPointer(12, 1, GL_FLOAT, GL_FALSE, stride, at(offsetof(DrawInstance, useColor)));
    glVertexAttribDivisor(12, 1);
}

// Constant attribute values take effect where the arrays of locations 4 to 12 are disabled. They
// give an identity transform with no translation, and the zero at 12 keeps the colour from
// applying.
void MeshLibrary::SetPlainInstance() {
    glVertexAttrib4f(4, 1, 0, 0, 0);
    glVertexAttrib4f(5, 0, 1, 0, 0);
    glVertexAttrib4f(6, 0, 0, 1, 0);
    glVertexAttrib3f(7, 1, 0, 0);
    glVertexAttrib3f(8, 0, 1, 0);
    glVertexAttrib3f(9, 0, 0, 1);
    glVertexAttrib4f(10, 1, 1, 1, 1);
    glVertexAttrib4f(11, 0, 0, 0, 0);
    glVertexAttrib1f(12, 0);
}

bool MeshLibrary::Init(const std::map<std::string, GLuint>& textures, GLuint instances, std::string& error) {
    instanceBuffer = instances;
    std::vector<MeshBuilder::BuiltMesh> built;
    if (!MeshBuilder::BuildAll(built, error)) return false;
    for (const MeshBuilder::BuiltMesh& m : built) {
        if (!Upload(m.name, m.parts, textures, meshes[m.name], error)) return false;
        Sizing& s = sizing[m.name];
        s.across = m.across;
        // Points at the map's own element, so entries must stay in place for as long as sizing is
        // used.
        s.versions[0] = &meshes[m.name];
        for (int l = 0; l < MeshBuilder::kCoarseLevels; l++) {
            // The emptiness test comes first so that a missing level adds no entry to its coarse
            // map.
            if (!m.coarse[l].empty() && !Upload(m.name, m.coarse[l], textures, coarseMeshes[l][m.name], error)) return false;
            s.below[l] = m.below[l];
            // A missing level falls back to the next finer one: with only level 1 built, the
            // versions are fine, 1, 1, 1.
            s.versions[l + 1] = m.coarse[l].empty() ? s.versions[l] : &coarseMeshes[l][m.name];
        }
    }
    // Unbinding keeps later index buffer binds from changing the last part's vertex array.
    glBindVertexArray(0);
    return true;
}

bool MeshLibrary::Upload(const std::string& name, const std::vector<MeshPart>& source, const std::map<std::string, GLuint>& textures,
                         std::vector<GpuPart>& parts, std::string& error) {
    for (const MeshPart& m : source) {
        GpuPart p;
        p.count = static_cast<GLsizei>(m.indices.size());
        // Reach is measured from the mesh's origin, not the centre of its bounds; a centred unit
        // cube gives about 0.866.
        for (const MeshVertex& v : m.vertices) p.reach = std::max(p.reach, std::sqrt(v.px * v.px + v.py * v.py + v.pz * v.pz));
        // Seeding from a real vertex keeps the bounds from stretching to the origin when the part
        // lies away from it.
        if (!m.vertices.empty()) p.low = p.high = {m.vertices[0].px, m.vertices[0].py, m.vertices[0].pz};
        for (const MeshVertex& v : m.vertices) {
            p.low = {std::min(p.low.x, v.px), std::min(p.low.y, v.py), std::min(p.low.z, v.pz)};
            p.high = {std::max(p.high.x, v.px), std::max(p.high.y, v.py), std::max(p.high.z, v.pz)};
        }
        p.style = m.style;
        if (!m.vertices.empty()) {
            // One vertex is enough, as a valid part has a single colour.
            const MeshVertex& v = m.vertices[0];
            const float color[4] = {v.r, v.g, v.b, v.a};
            std::copy(color, color + 4, p.color);
        }
        if (!m.style.texture.empty()) {
            // Looked up before any GL object is created, so failing here leaves nothing to delete
            // for this part.
            auto t = textures.find(m.style.texture);
            if (t == textures.end()) {
                error = "mesh '" + name + "': the renderer has no texture '" + m.style.texture + "'";
                return false;
            }
            p.texture = t->second;
        }
        glGenVertexArrays(1, &p.vao);
        glBindVertexArray(p.vao);
        glGenBuffers(1, &p.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, p.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(MeshVertex)), m.vertices.data(), GL_STATIC_DRAW);
        glGenBuffers(1, &p.ibo);
        // The vertex array remembers its index buffer, so this bind has to happen while it is
        // bound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, p.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.indices.size() * sizeof(uint32_t)), m.indices.data(), GL_STATIC_DRAW);
        SetVertexLayout();
        // Without an instance buffer, locations 4 to 12 stay disabled and read the constant
        // values.
        if (instanceBuffer) {
            glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
            SetInstanceLayout(0);
        }
        parts.push_back(p);
    }
    return true;
}

const std::vector<GpuPart>* MeshLibrary::Find(const std::string& name, int level) const {
    // Levels out of range are clamped: -1 gives the fine mesh, 7 the coarsest.
    return SizingOf(name).versions[std::clamp(level, 0, MeshBuilder::kCoarseLevels)];
}

const MeshLibrary::Sizing& MeshLibrary::SizingOf(const std::string& name) const {
    // Unknown names share one static default, so the returned reference stays valid.
    static const Sizing unknown;
    auto it = sizing.find(name);
    return it == sizing.end() ? unknown : it->second;
}
