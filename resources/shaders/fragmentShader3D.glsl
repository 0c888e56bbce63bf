#version 330 core
// Front-to-back ray casting through the clipping box. Samples lie one step (in mm) apart
// from a per-pixel jittered start; between two samples the stored value is taken to vary
// linearly, and the segment gets the mean opacity of the transfer function over that value
// range and the mean colour over the part of the range where the function is defined (both
// from the functions' antiderivatives), so that a thin layer of values that a ray crosses
// between two samples still counts in full. Opacities are per reference length and
// corrected for the step: 1 - (1 - a)^(step / reference).
//
// Mode 1: grey through the window (0 at level - width/2, 1 at level + width/2; a width
// below 1 thresholds at the level), with a tenth of the grey as the opacity, so that dense
// bone reads as a shell seen through rather than a flat grey surface. Other modes: the
// three curves as red, green and blue, each piecewise linear through its four points and
// zero outside them, the opacity the largest of the three, or, with an opacity curve, that
// curve (the three then give the colour alone).
//
// Lit compositing: each sample that shows is lit by a headlight (Blinn-Phong: ambient,
// diffuse, specular) along its gradient, taken from central differences of the
// interpolated volume only where the sample shows.
//
// Maximum and minimum intensity projections: the largest or smallest sample along the ray,
// grey through the window, opaque. Blocks that the map marks empty hold only values below
// the window for the maximum; the minimum skips nothing.

// 1 in the lit pipeline (the renderer defines it); the flat one compiles without lighting.
#ifndef SHADING
#define SHADING 0
#endif

uniform sampler3D FragmentTexture0;   // stored value / 32767, trilinear
// Per block of the volume: 0 where something can show, else the distance (in blocks, along
// the largest axis difference) to the nearest such block.
uniform isampler3D FragmentTexture1;

in vec3 texCoord;
flat in vec3 eyeTex;
flat in vec3 boxLow;
flat in vec3 boxHigh;
flat in vec2 window;
flat in vec4 curveX[4];
flat in vec4 curveY[4];
flat in int greyscale;
flat in int opacityCurve;
flat in int blend;
flat in vec4 march;
flat in vec4 options;
flat in float termination;
flat in float jitterSeed;
flat in vec4 lighting;

out vec4 color;

// Below this difference of values (stored units) a segment takes the point value at its
// middle: the difference of antiderivatives would lose its precision.
const float kPointSegment = 0.25;
const int kMaxSamples = 16384;
const float kGreyOpacity = 0.1;
// Samples fainter than this are not lit: their gradient would cost six reads for nothing seen.
const float kLitOpacity = 0.002;
// Below this gradient (stored units per mm) a sample has no surface to light.
const float kFlatGradient = 1.0;

// Per channel (red, green, blue, opacity), the three segments of its curve: start, length
// (0 when the points do not ascend), value at the start, half the slope.
vec3 segmentStart[4];
vec3 segmentLength[4];
vec3 segmentValue[4];
vec3 segmentHalfSlope[4];
// The values where the colour is defined, and where the opacity can be above 0.
float colourLow;
float colourHigh;
float supportLow;
float supportHigh;
// The curves read: 4 with an opacity curve, else 3.
int channels;

float windowLow() { return window.y < 1.0 ? window.x : window.x - 0.5 * window.y; }

void prepareTransferFunction() {
    channels = greyscale != 1 && opacityCurve == 1 ? 4 : 3;
    colourLow = 1e30;
    colourHigh = -1e30;
    supportLow = 1e30;
    supportHigh = -1e30;
    if (greyscale == 1) {
        colourLow = windowLow();
        colourHigh = 1e30;
    }
    for (int c = 0; c < channels; ++c) {
        vec3 x0 = curveX[c].xyz, x1 = curveX[c].yzw;
        vec3 y0 = curveY[c].xyz, y1 = curveY[c].yzw;
        vec3 len = max(x1 - x0, vec3(0.0));
        segmentStart[c] = x0;
        segmentLength[c] = len;
        segmentValue[c] = y0;
        segmentHalfSlope[c] = mix(vec3(0.0), 0.5 * (y1 - y0) / max(len, vec3(1e-30)), greaterThan(len, vec3(0.0)));
        if (greyscale != 1 && any(greaterThan(len, vec3(0.0)))) {
            if (c < 3) {
                colourLow = min(colourLow, curveX[c].x);
                colourHigh = max(colourHigh, curveX[c].w);
            } else {
                supportLow = curveX[c].x;
                supportHigh = curveX[c].w;
            }
        }
    }
    if (channels == 3) {
        supportLow = colourLow;
        supportHigh = colourHigh;
    }
}

// The antiderivatives of the curves at v (0 below their first point); opacity 0 without
// an opacity curve.
vec4 curveIntegrals(float v) {
    vec4 r = vec4(0.0);
    for (int c = 0; c < channels; ++c) {
        vec3 u = clamp(vec3(v) - segmentStart[c], vec3(0.0), segmentLength[c]);
        r[c] = dot(segmentValue[c], u) + dot(segmentHalfSlope[c], u * u);
    }
    return r;
}

vec4 curveValues(float v) {
    vec4 r = vec4(0.0);
    for (int c = 0; c < channels; ++c) {
        vec3 u = vec3(v) - segmentStart[c];
        vec3 inside = vec3(greaterThanEqual(u, vec3(0.0))) * vec3(lessThanEqual(u, segmentLength[c])) *
                      vec3(greaterThan(segmentLength[c], vec3(0.0)));
        vec3 value = inside * (segmentValue[c] + 2.0 * segmentHalfSlope[c] * u);
        r[c] = max(value.x, max(value.y, value.z));
    }
    return r;
}

float greyIntegral(float v) {
    float low = windowLow();
    if (window.y < 1.0)
        return max(v - low, 0.0);
    float u = clamp(v - low, 0.0, window.y);
    return u * u / (2.0 * window.y) + max(v - low - window.y, 0.0);
}

float greyValue(float v) {
    float low = windowLow();
    return window.y < 1.0 ? step(low, v) : clamp((v - low) / window.y, 0.0, 1.0);
}

// What the transfer function integrates to at v: (R, G, B, opacity curve) antiderivatives,
// or the grey's.
vec4 integrals(float v) { return greyscale == 1 ? vec4(vec3(greyIntegral(v)), 0.0) : curveIntegrals(v); }

vec4 values(float v) { return greyscale == 1 ? vec4(vec3(greyValue(v)), 0.0) : curveValues(v); }

// The opacity of (R, G, B, opacity curve): the opacity curve's when there is one, else the
// largest channel.
float opacityOf(vec4 c) { return channels == 4 ? c.a : max(c.r, max(c.g, c.b)); }

// Colour and opacity of the segment between two samples.
vec4 segment(float previous, float value) {
    float dv = value - previous;
    float opacityScale = greyscale == 1 ? kGreyOpacity : 1.0;
    if (abs(dv) <= kPointSegment) {
        vec4 c = clamp(values(0.5 * (value + previous)), 0.0, 1.0);
        return vec4(c.rgb, opacityOf(c) * opacityScale);
    }
    vec4 sum = (integrals(value) - integrals(previous)) * sign(dv);
    float low = min(previous, value), high = max(previous, value);
    float defined = max(min(high, colourHigh) - max(low, colourLow), kPointSegment);
    float opacity = clamp(opacityOf(sum) / abs(dv), 0.0, 1.0);
    return vec4(clamp(sum.rgb / defined, 0.0, 1.0), opacity * opacityScale);
}

float storedValue(vec3 p) { return texture(FragmentTexture0, p).r * 32767.0; }

// Blinn-Phong with the light at the eye (so the half vector is the view direction), both
// faces lit: the gradient from central differences of the interpolated volume, per mm.
vec3 lit(vec3 colour, vec3 p, vec3 voxel) {
    vec3 g = vec3(storedValue(p + vec3(voxel.x, 0.0, 0.0)) - storedValue(p - vec3(voxel.x, 0.0, 0.0)),
                  storedValue(p + vec3(0.0, voxel.y, 0.0)) - storedValue(p - vec3(0.0, voxel.y, 0.0)),
                  storedValue(p + vec3(0.0, 0.0, voxel.z)) - storedValue(p - vec3(0.0, 0.0, voxel.z))) /
             (2.0 * voxel * march.xyz);
    float strength = length(g);
    if (strength < kFlatGradient)
        return colour * (lighting.x + lighting.y);
    vec3 toEye = normalize((eyeTex - p) * march.xyz);
    float facing = abs(dot(g / strength, toEye));
    return colour * (lighting.x + lighting.y * facing) + vec3(lighting.z * pow(facing, lighting.w));
}

// Where along a segment its light is taken (0 its start, 1 its end): where the values enter
// the part of the range that shows, when the segment crosses into it (the surface lies
// there whatever the samples' phase), else its middle. A fixed point per segment would
// light the surface at a depth that steps with the samples and draw rings.
float litFraction(float previous, float value) {
    float low = (previous - supportLow) * (value - supportLow);
    float high = (previous - supportHigh) * (value - supportHigh);
    if (low < 0.0)
        return (supportLow - previous) / (value - previous);
    if (high < 0.0)
        return (supportHigh - previous) / (value - previous);
    return 0.5;
}

// Interleaved gradient noise: a start offset per pixel that shows no pattern, moved for each
// pass of a picture so that the passes' offsets differ.
float jitter(vec2 pixel) {
    pixel += 5.588238 * jitterSeed;
    return fract(52.9829189 * fract(dot(pixel, vec2(0.06711056, 0.00583715))));
}

// The map's distance of the block that holds p: 0 where something can show. The blocks
// within distance - 1 of it are empty: the ray is in this block, or in that cube of empty
// blocks, until tBlockEnd.
int blockAt(vec3 p, vec3 d, vec3 inv, vec3 blockSide, ivec3 lastBlock, out float tBlockEnd) {
    ivec3 block = clamp(ivec3(floor(p / blockSide)), ivec3(0), lastBlock);
    int distance = texelFetch(FragmentTexture1, block, 0).r;
    int reach = max(distance - 1, 0);
    vec3 low = max(vec3(block - reach) * blockSide, vec3(0.0));
    vec3 high = min(vec3(block + reach + 1) * blockSide, vec3(1.0));
    vec3 leave = (mix(low, high, greaterThan(d, vec3(0.0))) - eyeTex) * inv;
    tBlockEnd = min(leave.x, min(leave.y, leave.z));
    return distance;
}

// The largest (blend 1) or smallest sample along the ray, block by block: a block that the
// map marks empty is leapt over (for the maximum it holds only values below the window), the
// samples of the others are read in a tight loop, and the ray ends once its grey saturates.
// `sampled` tells whether any sample was read.
float projected(float tStart, float dt, int count, vec3 d, vec3 inv, vec3 blockSide, ivec3 lastBlock, bool skipping,
                out bool sampled) {
    float extreme = blend == 1 ? -1e30 : 1e30;
    sampled = false;
    int k = 0;
    while (k < count) {
        int stop = count;
        if (skipping) {
            float tBlockEnd;
            int distance = blockAt(eyeTex + (tStart + float(k) * dt) * d, d, inv, blockSide, lastBlock, tBlockEnd);
            int next = max(int(ceil((tBlockEnd - tStart) / dt)), k + 1);
            if (distance > 0) {
                k = next;
                continue;
            }
            stop = min(next, count);
        }
        for (; k < stop; ++k) {
            float value = storedValue(eyeTex + (tStart + float(k) * dt) * d);
            extreme = blend == 1 ? max(extreme, value) : min(extreme, value);
        }
        sampled = true;
        // Past white (maximum) or black (minimum) the window shows nothing more.
        float grey = greyValue(extreme);
        if (blend == 1 ? grey >= 1.0 : grey <= 0.0)
            break;
    }
    return extreme;
}

void main() {
    vec3 d = texCoord - eyeTex;
    d = mix(d, vec3(1e-12), lessThan(abs(d), vec3(1e-12)));
    vec3 inv = 1.0 / d;
    vec3 t0 = (boxLow - eyeTex) * inv, t1 = (boxHigh - eyeTex) * inv;
    vec3 tNear = min(t0, t1), tFar = max(t0, t1);
    float tEnter = max(max(tNear.x, tNear.y), max(tNear.z, 0.0));
    float tExit = min(min(tFar.x, tFar.y), min(tFar.z, 1.0));
    float dt = march.w / length(d * march.xyz);
    float tStart = tEnter + (options.z > 0.5 ? jitter(gl_FragCoord.xy) : 0.0) * dt;
    if (!(tExit > tStart) || !(dt > 0.0))
        discard;
    int count = min(int((tExit - tStart) / dt) + 1, kMaxSamples);

    bool skipping = options.y > 0.5;
    ivec3 volumeSize = textureSize(FragmentTexture0, 0);
    ivec3 lastBlock = textureSize(FragmentTexture1, 0) - 1;
    vec3 blockSide = vec3(options.w) / vec3(volumeSize);
    if (blend != 0) {
        bool sampled = false;
        float extreme = projected(tStart, dt, count, d, inv, blockSide, lastBlock, skipping, sampled);
        if (!sampled)
            discard;
        color = vec4(vec3(greyValue(extreme)), 1.0);
        return;
    }
    prepareTransferFunction();
    vec3 voxel = 1.0 / vec3(volumeSize);
    float exponent = options.x;

    vec3 accumulated = vec3(0.0);
    float alpha = 0.0;
    float tBlockEnd = -1.0;
    // The sample before k. After a leap over an empty block it is fetched only when the
    // next sample lands where something can show.
    bool havePrevious = false;
    float previous = 0.0;
    int k = 0;
    while (k < count) {
        float t = tStart + float(k) * dt;
        int leapTo = -1;
        if (skipping && t >= tBlockEnd) {
            int distance = blockAt(eyeTex + t * d, d, inv, blockSide, lastBlock, tBlockEnd);
            if (distance > 0) {
                // Segments inside empty blocks add nothing: on to the first sample past them.
                leapTo = max(int(ceil((tBlockEnd - tStart) / dt)), k + 1);
                if (!havePrevious) {
                    k = leapTo;
                    continue;
                }
            }
        }
        float value = storedValue(eyeTex + t * d);
        if (!havePrevious && k > 0)
            previous = storedValue(eyeTex + (t - dt) * d);
        // A segment whose values all lie below or all above where the transfer function is
        // defined adds nothing (most of them: plateaus of one tissue).
        if (k > 0 && max(value, previous) >= supportLow && min(value, previous) <= supportHigh) {
            vec4 s = segment(previous, value);
#if SHADING
            if (s.a > kLitOpacity)
                s.rgb = lit(s.rgb, eyeTex + (t - (1.0 - litFraction(previous, value)) * dt) * d, voxel);
#endif
            if (s.a > 0.0) {
                float segmentAlpha = 1.0 - pow(1.0 - min(s.a, 0.999999), exponent);
                accumulated += (1.0 - alpha) * segmentAlpha * s.rgb;
                alpha += (1.0 - alpha) * segmentAlpha;
                if (alpha > termination)
                    break;
            }
        }
        previous = value;
        havePrevious = leapTo < 0;
        k = leapTo < 0 ? k + 1 : leapTo;
    }
    if (alpha <= 0.0)
        discard;
    color = vec4(accumulated / alpha, alpha);
}
