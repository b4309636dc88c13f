#version 330 core
// Static tile corners in world units, each with its texture coordinates and
// tint (the layer's colour and opacity).
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aTexCoord;
layout(location = 2) in vec4 aTint;

uniform mat4 uVP;
uniform float uDepth;

out vec2 vTexCoord;
out vec4 vTint;

void main()
{
    vTexCoord = aTexCoord;
    vTint = aTint;
    vec4 position = uVP * vec4(aPosition, 0.0, 1.0);
    position.z = uDepth * position.w;
    gl_Position = position;
}
