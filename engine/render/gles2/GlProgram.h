// Compiling and linking one OpenGL ES 2.0 shader program, with GL's own
// message when it fails. Used by the renderer, the window's scaled-quad
// program and the GL figures, so all three build programs the same way.
//
//   std::string error;
//   unsigned p = eng::linkGlProgram(vertexSource, fragmentSource,
//                                   {{0, "a_position"}, {1, "a_texCoord"}}, desktopGl, error);
//   if (!p) log("no program: %s", error.c_str());
//
// desktopGl: the context is desktop OpenGL running our ES 2.0 shaders, which
// then need "#version 100" in front (ES contexts take the sources as they are).
#pragma once

#include <initializer_list>
#include <string>

namespace eng {

// An attribute bound to a slot before linking, so programs can share one layout.
struct GlAttribute {
    unsigned slot;
    const char* name;
};

// The linked program's GL name, or 0 with `error` saying which stage failed and
// GL's log. The shaders are deleted either way: a program keeps what it needs.
unsigned linkGlProgram(const char* vertexSource, const char* fragmentSource,
                       std::initializer_list<GlAttribute> attributes, bool desktopGl, std::string& error);

}  // namespace eng
