/*
 * Compiles two shader sources, links them into one program and remembers uniform locations by
 * name. Build has to succeed before Use or Uniform, and it is meant for one call per object, since
 * the id and the remembered locations belong to a single program. The object owns the GL program
 * and deletes it when destroyed.
 */
#include "platform/desktop/GlProgram.h"

#include <vector>

GlProgram::~GlProgram() {
    if (id) glDeleteProgram(id);
}

static GLuint Compile(GLenum kind, const char* source, std::string& error) {
    GLuint s = glCreateShader(kind);
    // GLSL wants the version directive before any other code, so it goes in as a first string and
    // the sources must not carry their own.
    const char* parts[] = {"#version 330 core\n", source};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint n = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &n);
        // The extra byte keeps the buffer non-empty and terminated even when the driver reports a
        // log length of 0.
        std::vector<char> log(static_cast<size_t>(n) + 1);
        glGetShaderInfoLog(s, n, nullptr, log.data());
        error = std::string(kind == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + log.data();
        glDeleteShader(s);
        return 0;
    }
    return s;
}

bool GlProgram::Build(const char* vs, const char* fs, std::string& error) {
    GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return false;
    GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return false;
    }
    id = glCreateProgram();
    glAttachShader(id, v);
    glAttachShader(id, f);
    glLinkProgram(id);
    // Shaders attached to a program are only marked here; GL frees them when the program goes.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(id, sizeof log, nullptr, log);
        error = std::string("link: ") + log;
        return false;
    }
    return true;
}

GLint GlProgram::Uniform(const char* name) {
    auto it = uniforms.find(name);
    if (it != uniforms.end()) return it->second;
    GLint at = glGetUniformLocation(id, name);
    // A name the program lacks is stored as -1 too, a location that glUniform calls silently
    // ignore.
    uniforms[name] = at;
    return at;
}
