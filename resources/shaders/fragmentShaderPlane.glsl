#version 330 core
// One plane of the volume: the picture's texture coordinate walks the volume texture along
// the plane (the block gives where and which way) and the value goes through the window as
// in the slice shader. The texture holds the stored values as value / 32767; the sampler
// decides between the nearest voxel and linear interpolation.

uniform sampler3D FragmentTexture0;
layout(std140) uniform FragmentBuffer0 {
    vec4 origin;  // the top left corner on the slice shown
    vec4 across;  // per picture width
    vec4 down;    // per picture height
};

in vec2 texCoord;
flat in ivec2 windowLevelWidth;
flat in int photometric;

out vec4 color;

void main() {
    vec3 p = origin.xyz + texCoord.x * across.xyz + texCoord.y * down.xyz;
    float value = texture(FragmentTexture0, p).r * 32767.0;
    float level = float(windowLevelWidth.x);
    float width = float(windowLevelWidth.y);
    float grey = width < 1.0 ? step(level, value)
                             : clamp((value - (level - 0.5 * width)) / width, 0.0, 1.0);
    if (photometric == 1)
        grey = 1.0 - grey;
    color = vec4(vec3(grey), 1.0);
}
