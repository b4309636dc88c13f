#version 330 core
// Static tile instances: four texture-coordinate pairs, a model matrix and a
// tint (the layer's colour and opacity) each.
// The corners come in the order of the pairs.
layout(location = 0) in vec3 aCorner;
layout(location = 1) in vec2 aUV0;
layout(location = 2) in vec2 aUV1;
layout(location = 3) in vec2 aUV2;
layout(location = 4) in vec2 aUV3;
layout(location = 5) in mat4 aModel;
layout(location = 9) in vec4 aTint;

uniform mat4 uVP;
uniform float uDepth;

out vec2 vTexCoord;
out vec4 vTint;

void main()
{
    vec2 uvs[4] = vec2[4](aUV0, aUV1, aUV2, aUV3);
    vTexCoord = uvs[gl_VertexID];
    vTint = aTint;
    vec4 position = uVP * aModel * vec4(aCorner, 1.0);
    position.z = uDepth * position.w;
    gl_Position = position;
}
