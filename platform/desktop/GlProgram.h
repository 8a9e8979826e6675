#pragma once
// A linked GLSL program and its uniform locations.

#include <map>
#include <string>

#include <epoxy/gl.h>

class GlProgram {
public:
    GlProgram() = default;
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    // Compiles and links "#version 330 core" sources. False with the compiler's log.
    bool Build(const char* vertexSource, const char* fragmentSource, std::string& error);
    void Use() const { glUseProgram(id); }
    GLint Uniform(const char* name);
    GLuint Id() const { return id; }

private:
    GLuint id = 0;
    std::map<std::string, GLint> uniforms;
};
