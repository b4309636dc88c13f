#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec4 aColour;

uniform mat4 uMVP;

out vec4 vColour;

void main()
{
    vColour = aColour;
    gl_Position = uMVP * vec4(aPosition, 0.0, 1.0);
}
