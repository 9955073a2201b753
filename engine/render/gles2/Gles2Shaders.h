// The renderer's shaders: one vertex shader and a fragment shader each for
// textured and untextured triangles. The GL figures' raw replay draws with
// the same sources, so it does the same work per vertex and fragment.
// Attributes: a_position, a_texCoord, a_color; uniforms: u_mapping, u_texture.
#pragma once

namespace eng {

extern const char* const kGles2VertexShader;
extern const char* const kGles2TexturedFragmentShader;
extern const char* const kGles2ColourFragmentShader;

}  // namespace eng
