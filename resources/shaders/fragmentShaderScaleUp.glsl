#version 330 core
// A picture drawn offscreen, filtered linearly to the size of what it is drawn into. Its
// alpha is the weight with which a blending pipeline mixes it into a running mean.

uniform sampler2D FragmentTexture0;
layout(std140) uniform FragmentBuffer0 { float weight; };

in vec2 texCoord;
out vec4 color;

void main() { color = vec4(texture(FragmentTexture0, texCoord).rgb, weight); }
