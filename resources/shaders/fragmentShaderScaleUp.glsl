#version 330 core
// The reduced-resolution picture, filtered linearly up to the drawable's size.

uniform sampler2D FragmentTexture0;

in vec2 texCoord;
out vec4 color;

void main() { color = vec4(texture(FragmentTexture0, texCoord).rgb, 1.0); }
