/*
 * Builds one GL program from a vertex and a fragment source: each stage is compiled, attribute
 * names are tied to their slots, then the two are linked. A failure at any step puts its message
 * in error, frees what was made and returns 0.
 */
#include "render/gles2/GlProgram.h"

#include <GLES2/gl2.h>

namespace eng {
namespace {

// GL's log is cut at this length: enough to name the line at fault.
constexpr GLsizei kLogLength = 512;

GLuint compile(GLenum kind, const char* source, bool desktopGl, std::string& error) {
    const char* parts[2] = {"#version 100\n", source};
    GLuint shader = glCreateShader(kind);
    // Without desktopGl the array is passed from its second entry, which leaves the version line
    // out.
    glShaderSource(shader, desktopGl ? 2 : 1, desktopGl ? parts : parts + 1, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    char info[kLogLength] = "";
    glGetShaderInfoLog(shader, sizeof info, nullptr, info);
    error = std::string(kind == GL_VERTEX_SHADER ? "a vertex" : "a fragment") + " shader does not compile: " + info;
    glDeleteShader(shader);
    return 0;
}

}  // namespace

unsigned linkGlProgram(const char* vertexSource, const char* fragmentSource,
                       std::initializer_list<GlAttribute> attributes, bool desktopGl, std::string& error) {
    GLuint vertex = compile(GL_VERTEX_SHADER, vertexSource, desktopGl, error);
    // A failed vertex stage skips this one, so error keeps the first message.
    GLuint fragment = vertex ? compile(GL_FRAGMENT_SHADER, fragmentSource, desktopGl, error) : 0;
    GLuint program = 0;
    if (vertex && fragment) {
        program = glCreateProgram();
        glAttachShader(program, vertex);
        glAttachShader(program, fragment);
        // A binding takes effect only at the next link, so this has to come before glLinkProgram.
        for (const GlAttribute& a : attributes) glBindAttribLocation(program, a.slot, a.name);
        glLinkProgram(program);
        GLint ok = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (ok != GL_TRUE) {
            char info[kLogLength] = "";
            glGetProgramInfoLog(program, sizeof info, nullptr, info);
            error = std::string("a shader program does not link: ") + info;
            glDeleteProgram(program);
            program = 0;
        }
    }
    // An attached shader is only marked here; GL frees it with the program.
    if (vertex) glDeleteShader(vertex);
    if (fragment) glDeleteShader(fragment);
    return program;
}

}  // namespace eng
