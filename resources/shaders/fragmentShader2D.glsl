#version 330 core
// The stored value through the window: level - width/2 is black, level + width/2 white.
// A width below 1 thresholds at the level. MONOCHROME1 (code 1) shows low values white.
// RGB (code 0) arrives as two 16-bit channels holding blue, green, red, 255 and is shown
// as its colours, unwindowed.

uniform isampler2D FragmentTexture0;

in vec2 texCoord;
flat in ivec2 windowLevelWidth;
flat in int photometric;

out vec4 color;

void main() {
    ivec2 size = textureSize(FragmentTexture0, 0);
    ivec2 texel = clamp(ivec2(texCoord * vec2(size)), ivec2(0), size - 1);
    ivec4 stored = texelFetch(FragmentTexture0, texel, 0);
    if (photometric == 0) {
        int blueGreen = stored.r & 0xFFFF;
        int red = stored.g & 0xFF;
        color = vec4(float(red), float(blueGreen >> 8), float(blueGreen & 0xFF), 255.0) / 255.0;
        return;
    }
    float value = float(stored.r);
    float level = float(windowLevelWidth.x);
    float width = float(windowLevelWidth.y);
    float grey = width < 1.0 ? step(level, value)
                             : clamp((value - (level - 0.5 * width)) / width, 0.0, 1.0);
    if (photometric == 1)
        grey = 1.0 - grey;
    color = vec4(vec3(grey), 1.0);
}
