#version 330 core
// Instanced quads: each instance brings its tint and model matrix.
layout(location = 0) in vec3 aCorner;
layout(location = 1) in vec2 aTexCoord;
layout(location = 2) in vec4 aTint;
layout(location = 3) in mat4 aModel;

uniform mat4 uWVP;

out vec2 vTexCoord;
out vec4 vTint;

void main()
{
    vTexCoord = aTexCoord;
    vTint = aTint;
    gl_Position = uWVP * aModel * vec4(aCorner, 1.0);
}
