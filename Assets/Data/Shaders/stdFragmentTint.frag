#version 330 core
in vec2 vTexCoord;
in vec4 vTint;

uniform sampler2D uTexture;

out vec4 fragColour;

void main()
{
    fragColour = texture(uTexture, vTexCoord) * vTint;
}
