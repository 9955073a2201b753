/*
 * Draws triangles in premultiplied colour. The vertex stage maps positions by u_mapping and
 * multiplies rgb by alpha; the fragment stage then tints a texel with that colour or writes the
 * colour alone. Both fragment shaders link with the one vertex shader, so varying names must match
 * across them.
 */
#include "render/gles2/Gles2Shaders.h"

namespace eng {

// u_mapping = (ax, bx, ay, by): clip = position * (ax, ay) + (bx, by).
const char* const kGles2VertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
uniform vec4 u_mapping;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    gl_Position = vec4(a_position * u_mapping.xz + u_mapping.yw, 0.0, 1.0);
    // Premultiplied, as the textures are, and rounded to 8 bits as the
    // software backend rounds it: the two backends then agree within 1.
    v_color = vec4(floor(a_color.rgb * a_color.a * 255.0 + 0.5) / 255.0, a_color.a);
    v_texCoord = a_texCoord;
}
)";

// Texture coordinates of large pictures need more than mediump's 10 bits.
const char* const kGles2TexturedFragmentShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D u_texture;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    // The texel times the colour rounded to 8 bits before blending, as the
    // software backend composites it.
    gl_FragColor = floor(texture2D(u_texture, v_texCoord) * v_color * 255.0 + 0.5) / 255.0;
}
)";

// v_color arrives premultiplied, so multiplying by alpha again here would darken translucent
// triangles. The vertex shader's v_texCoord goes unread, which GLSL ES allows.
const char* const kGles2ColourFragmentShader = R"(
precision mediump float;
varying vec4 v_color;
void main() {
    gl_FragColor = v_color;
}
)";

}  // namespace eng
