#version 330 core
// Skeleton vertices carry their slot's colour in 0-255 components.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColour;
layout(location = 2) in vec2 aTexCoord;

uniform mat4 uMVP;

out vec2 vTexCoord;
out vec4 vColour;

void main()
{
    vTexCoord = aTexCoord;
    vColour = aColour / 255.0;
    gl_Position = uMVP * vec4(aPosition, 1.0);
}
