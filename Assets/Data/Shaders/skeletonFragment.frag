#version 330 core
in vec2 vTexCoord;
in vec4 vColour;

uniform sampler2D uTexture;

out vec4 fragColour;

void main()
{
    fragColour = texture(uTexture, vTexCoord) * vColour;
}
