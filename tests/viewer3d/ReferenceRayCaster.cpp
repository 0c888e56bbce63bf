/*
 * A CPU reference for the volume ray march that tests compare rendered frames against. For each
 * pixel it unprojects the pixel centre through the inverse of projection × view and the inverse
 * model matrix into the 0..1 texture cube. It clips the ray to the cube and to the intercept box,
 * then samples the voxels with trilinear filtering like an R16 snorm texture. A nonzero blend mode
 * keeps the largest or smallest sample and shows it grey through the window. Otherwise
 * TransferFunction turns each pair of neighbouring samples into colour and opacity, which are
 * composited front to back over the frame's clear colour.
 */
#include "ReferenceRayCaster.h"

#include <algorithm>
#include <cmath>

namespace {

using Matrix = std::array<double, 16>;  // column-major

// Copies the 16 floats in order, so the column-major layout carries over.
Matrix toDouble(const Float4x4& m) {
    Matrix r;
    for (int i = 0; i < 16; ++i)
        r[i] = m.columns[i];
    return r;
}

// Returns a × b; element (row, c) sits at 4c + row.
Matrix multiply(const Matrix& a, const Matrix& b) {
    Matrix r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k)
                r[4 * c + row] += a[4 * k + row] * b[4 * c + k];
    return r;
}

// Gauss-Jordan with partial pivoting.
Matrix inverse(const Matrix& m) {
    // Augmented rows [m | I], four by eight; eliminating the left half to the identity leaves the
    // inverse on the right.
    double a[4][8];
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 4; ++c) {
            a[row][c] = m[4 * c + row];
            a[row][c + 4] = row == c ? 1 : 0;
        }
    for (int c = 0; c < 4; ++c) {
        // Takes the row with the largest magnitude in column c as pivot, to keep the division well
        // scaled.
        int pivot = c;
        for (int row = c + 1; row < 4; ++row)
            if (std::fabs(a[row][c]) > std::fabs(a[pivot][c]))
                pivot = row;
        std::swap(a[c], a[pivot]);
        const double p = a[c][c];
        for (double& v : a[c])
            v /= p;
        for (int row = 0; row < 4; ++row)
            if (row != c) {
                const double f = a[row][c];
                for (int k = 0; k < 8; ++k)
                    a[row][k] -= f * a[c][k];
            }
    }
    Matrix r;
    for (int row = 0; row < 4; ++row)
        for (int c = 0; c < 4; ++c)
            r[4 * c + row] = a[row][c + 4];
    return r;
}

// Returns m × p for a column vector p.
std::array<double, 4> apply(const Matrix& m, std::array<double, 4> p) {
    std::array<double, 4> r{};
    for (int row = 0; row < 4; ++row)
        for (int k = 0; k < 4; ++k)
            r[row] += m[4 * k + row] * p[k];
    return r;
}

struct Vec3 {
    float x = 0, y = 0, z = 0;
    // 0 is x, 1 is y, and any other index is z.
    float& operator[](int i) { return i == 0 ? x : i == 1 ? y : z; }
    float operator[](int i) const { return i == 0 ? x : i == 1 ? y : z; }
};
Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(float s, Vec3 a) { return {s * a.x, s * a.y, s * a.z}; }

// The antiderivatives (or values) of the colour channels and of the opacity curve.
struct Channels {
    Vec3 colour;
    float opacity = 0;
};
Channels operator-(Channels a, Channels b) { return {a.colour - b.colour, a.opacity - b.opacity}; }

class TransferFunction {
public:
    // Grey mode applies when the low byte of clutmode is 1. The opacity curve is a fourth channel
    // only outside grey mode and only when the frame has one; otherwise there are 3 channels.
    explicit TransferFunction(const ReferenceFrame& f)
        : grey_((f.uniforms.clutmode & 0xFF) == 1), level_(float(f.wlww[0])), width_(float(f.wlww[1])),
          channels_(!grey_ && f.opacity ? 4 : 3) {
        std::copy(f.curves.begin(), f.curves.end(), slots_.begin());
        // Slot 3 holds the opacity curve, or a default CLUTSlot when there is none; with 3
        // channels it is never read.
        slots_[3] = f.opacity.value_or(CLUTSlot{});
        if (grey_) {
            // Grey colour starts where the window ramp starts; with level 1300 and width 1700 that
            // is 450, and it runs without an upper end.
            colourLow_ = supportLow_ = width_ < 1 ? level_ : level_ - 0.5f * width_;
            colourHigh_ = supportHigh_ = 1e30f;
            return;
        }
        for (int c = 0; c < channels_; ++c)
            if (segmentLength(c, 0) > 0 || segmentLength(c, 1) > 0 || segmentLength(c, 2) > 0) {
                float& low = c < 3 ? colourLow_ : supportLow_;
                float& high = c < 3 ? colourHigh_ : supportHigh_;
                low = std::min(low, slots_[c].x[0]);
                high = std::max(high, slots_[c].x[3]);
            }
        // Without an opacity curve, opacity comes from the colour, so its support is the colour
        // range.
        if (channels_ == 3) {
            supportLow_ = colourLow_;
            supportHigh_ = colourHigh_;
        }
    }

    // Colour and opacity between two samples whose values vary linearly: the mean opacity
    // over the value range, the mean colour over the part of it where the colour is defined.
    std::array<float, 4> segment(float previous, float value, Channels previousIntegral, Channels integral) const {
        const float dv = value - previous;
        if (std::fabs(dv) <= 0.25f) {
            Channels c = values(0.5f * (value + previous));
            for (int a = 0; a < 3; ++a)
                c.colour[a] = std::clamp(c.colour[a], 0.0f, 1.0f);
            c.opacity = std::clamp(c.opacity, 0.0f, 1.0f);
            return {c.colour.x, c.colour.y, c.colour.z, opacityOf(c) * opacityScale()};
        }
        const Channels difference = integral - previousIntegral;
        // The sign makes the integral positive when values fall along the ray.
        const float sign = dv > 0 ? 1.0f : -1.0f;
        const Channels sum{sign * difference.colour, sign * difference.opacity};
        const float low = std::min(previous, value), high = std::max(previous, value);
        const float defined = std::max(std::min(high, colourHigh_) - std::max(low, colourLow_), 0.25f);
        const float opacity = std::clamp(opacityOf(sum) / std::fabs(dv), 0.0f, 1.0f);
        return {std::clamp(sum.colour.x / defined, 0.0f, 1.0f), std::clamp(sum.colour.y / defined, 0.0f, 1.0f),
                std::clamp(sum.colour.z / defined, 0.0f, 1.0f), opacity * opacityScale()};
    }

    // Where along the segment its light is taken: where the values cross into the visible
    // range, else the middle.
    float litFraction(float previous, float value) const {
        if ((previous - supportLow_) * (value - supportLow_) < 0)
            return (supportLow_ - previous) / (value - previous);
        if ((previous - supportHigh_) * (value - supportHigh_) < 0)
            return (supportHigh_ - previous) / (value - previous);
        return 0.5f;
    }

    // (R, G, B) antiderivatives at v with the opacity curve's, or the grey's three times.
    Channels integrals(float v) const {
        if (grey_) {
            const float g = greyIntegral(v);
            return {{g, g, g}, 0};
        }
        std::array<float, 4> r{};
        for (int c = 0; c < channels_; ++c)
            for (int s = 0; s < 3; ++s) {
                const float len = segmentLength(c, s);
                if (len <= 0)
                    continue;
                const float u = std::clamp(v - slots_[c].x[s], 0.0f, len);
                r[c] += slots_[c].y[s] * u + halfSlope(c, s) * u * u;
            }
        return {{r[0], r[1], r[2]}, r[3]};
    }

    // Curve values at v, 0 outside every segment; at a shared knot both segments count and the
    // larger value is kept.
    Channels values(float v) const {
        if (grey_) {
            const float g = width_ < 1 ? (v >= level_ ? 1.0f : 0.0f)
                                       : std::clamp((v - (level_ - 0.5f * width_)) / width_, 0.0f, 1.0f);
            return {{g, g, g}, 0};
        }
        std::array<float, 4> r{};
        for (int c = 0; c < channels_; ++c)
            for (int s = 0; s < 3; ++s) {
                const float len = segmentLength(c, s), u = v - slots_[c].x[s];
                if (len > 0 && u >= 0 && u <= len)
                    r[c] = std::max(r[c], slots_[c].y[s] + 2 * halfSlope(c, s) * u);
            }
        return {{r[0], r[1], r[2]}, r[3]};
    }

private:
    // With an opacity curve its channel is used; otherwise the brightest colour channel is.
    float opacityOf(const Channels& c) const {
        return channels_ == 4 ? c.opacity : std::max({c.colour.x, c.colour.y, c.colour.z});
    }
    // The greyscale's opacity is a tenth of its grey.
    float opacityScale() const { return grey_ ? 0.1f : 1.0f; }
    // Negative lengths from points out of order become 0, and such segments are skipped.
    float segmentLength(int c, int s) const { return std::max(slots_[c].x[s + 1] - slots_[c].x[s], 0.0f); }
    // Half the slope, so that its integral over u is halfSlope·u²; 0 for a segment of no length.
    float halfSlope(int c, int s) const {
        const float len = segmentLength(c, s);
        return len > 0 ? 0.5f * (slots_[c].y[s + 1] - slots_[c].y[s]) / len : 0;
    }
    // Antiderivative of the window grey. For a width below 1 the grey is a step, so the integral
    // is max(v − level, 0). Otherwise it is u²/(2·width) across the ramp plus linear growth above
    // it; for example, level 1300, width 1700 and v 1300 give 850²/3400 = 212.5.
    float greyIntegral(float v) const {
        if (width_ < 1)
            return std::max(v - level_, 0.0f);
        const float low = level_ - 0.5f * width_;
        const float u = std::clamp(v - low, 0.0f, width_);
        return u * u / (2 * width_) + std::max(v - low - width_, 0.0f);
    }

    bool grey_;
    float level_, width_;
    int channels_;
    std::array<CLUTSlot, 4> slots_{};
    // Start inverted so the first curve sets both ends; with no segment at all they stay inverted.
    float colourLow_ = 1e30f, colourHigh_ = -1e30f;
    float supportLow_ = 1e30f, supportHigh_ = -1e30f;
};

// GL_LINEAR with clamp to edge on the R16_SNORM texture, back in stored units.
float sample(const ReferenceVolume& v, Vec3 p) {
    const std::uint32_t n[3] = {v.width, v.height, v.depth};
    int i0[3];
    float f[3];
    for (int a = 0; a < 3; ++a) {
        const float u = p[a] * float(n[a]) - 0.5f;
        const float fl = std::floor(u);
        i0[a] = int(fl);
        f[a] = u - fl;
    }
    const auto texel = [&](int x, int y, int z) {
        x = std::clamp(x, 0, int(n[0]) - 1);
        y = std::clamp(y, 0, int(n[1]) - 1);
        z = std::clamp(z, 0, int(n[2]) - 1);
        // Voxels are stored x fastest, then y, then z.
        const float s = float(v.voxels[(std::size_t(z) * n[1] + y) * n[0] + x]);
        // As snorm reads do, −32768 maps to −1 like −32767.
        return std::max(s / 32767.0f, -1.0f);
    };
    float r = 0;
    for (int c = 0; c < 8; ++c) {
        const int dx = c & 1, dy = (c >> 1) & 1, dz = c >> 2;
        const float w = (dx ? f[0] : 1 - f[0]) * (dy ? f[1] : 1 - f[1]) * (dz ? f[2] : 1 - f[2]);
        r += w * texel(i0[0] + dx, i0[1] + dy, i0[2] + dz);
    }
    return r * 32767.0f;
}

// The window's grey of a value: 0 at level - width/2 up to 1 at level + width/2, a step at
// the level for a width below 1.
float windowGrey(float v, float level, float width) {
    // For example, level 1300 and width 1700 give 0 at 450, 0.5 at 1300 and 1 at 2150.
    if (width < 1)
        return v >= level ? 1.0f : 0.0f;
    return std::clamp((v - (level - 0.5f * width)) / width, 0.0f, 1.0f);
}

// The shader's headlight on a sample at p (texture space), the eye at eye.
Vec3 lit(const ReferenceVolume& v, Vec3 colour, Vec3 p, Vec3 eye, Vec3 extents, const std::array<float, 4>& light) {
    const Vec3 voxel{1.0f / float(v.width), 1.0f / float(v.height), 1.0f / float(v.depth)};
    Vec3 g;
    // Central differences one voxel either way, divided by the distance in mm, give a gradient in
    // stored units per mm.
    for (int a = 0; a < 3; ++a) {
        Vec3 step{};
        step[a] = voxel[a];
        g[a] = (sample(v, p + step) - sample(v, p - step)) / (2 * voxel[a] * extents[a]);
    }
    const float strength = std::sqrt(g.x * g.x + g.y * g.y + g.z * g.z);
    // Gradients weaker than 1 unit per mm give no direction, so the sample gets light[0] +
    // light[1] with no facing term.
    if (strength < 1.0f)
        return (light[0] + light[1]) * colour;
    Vec3 toEye{(eye.x - p.x) * extents.x, (eye.y - p.y) * extents.y, (eye.z - p.z) * extents.z};
    const float length = std::sqrt(toEye.x * toEye.x + toEye.y * toEye.y + toEye.z * toEye.z);
    // The absolute cosine between gradient and eye direction, measured in mm, so both sides of a
    // surface are lit alike.
    const float facing = std::fabs((g.x * toEye.x + g.y * toEye.y + g.z * toEye.z) / (strength * length));
    const float specular = light[2] * std::pow(facing, light[3]);
    return (light[0] + light[1] * facing) * colour + Vec3{specular, specular, specular};
}

// Returns a fraction in [0, 1) from the pixel centre, shifting each pixel's first sample by part
// of a step.
float jitter(float x, float y) {
    const float inner = x * 0.06711056f + y * 0.00583715f;
    const float a = 52.9829189f * (inner - std::floor(inner));
    return a - std::floor(a);
}

}  // namespace

QImage referenceRender(const ReferenceVolume& volume, const ReferenceFrame& frame) {
    const VolumeUniforms& u = frame.uniforms;
    const Matrix model = toDouble(u.modelMatrix);
    // unproject takes normalised device coordinates back to world space, and modelInverse then
    // takes world space to the model.
    const Matrix unproject = inverse(multiply(toDouble(u.projectionMatrix), toDouble(u.viewMatrix)));
    const Matrix modelInverse = inverse(model);
    const auto eye4 = apply(modelInverse, {u.cameraPosition.x, u.cameraPosition.y, u.cameraPosition.z, 1});
    // Adding 0.5 puts the model's centred cube onto texture coordinates 0..1.
    const Vec3 eye{float(eye4[0] + 0.5), float(eye4[1] + 0.5), float(eye4[2] + 0.5)};
    Vec3 low, high;
    const float lo[3] = {u.interceptBtm.x, u.interceptBtm.y, u.interceptBtm.z};
    const float hi[3] = {u.intercept.x, u.intercept.y, u.intercept.z};
    for (int a = 0; a < 3; ++a) {
        // The clip box runs from interceptBtm to intercept, clamped to the cube.
        low[a] = std::clamp(lo[a], 0.0f, 1.0f);
        high[a] = std::clamp(hi[a], 0.0f, 1.0f);
    }
    // Physical size in mm on each axis: spacing × voxel count.
    const Vec3 extents{volume.spacing[0] * float(volume.width), volume.spacing[1] * float(volume.height),
                       volume.spacing[2] * float(volume.depth)};
    const TransferFunction transfer(frame);
    // Corrects opacity for the step length; for example, step 0.5 and reference 1 turn a segment
    // opacity of 0.19 into 1 − 0.81^0.5 = 0.1.
    const float exponent = frame.step / frame.referenceLength;

    // RGB32 keeps no alpha; each pixel is composited over the clear colour before it is stored.
    QImage image(frame.size, QImage::Format_RGB32);
    const int W = frame.size.width(), H = frame.size.height();
    for (int py = 0; py < H; ++py)
        for (int px = 0; px < W; ++px) {
            // The pixel centre; rows are flipped because image row 0 is the top while device y
            // rises upward.
            const float fx = float(px) + 0.5f, fy = float(H - 1 - py) + 0.5f;
            // Any depth on the pixel's ray serves, since only the direction from the eye is used.
            const auto world = apply(unproject, {fx / W * 2.0 - 1.0, fy / H * 2.0 - 1.0, 0.5, 1});
            const auto m = apply(modelInverse, {world[0] / world[3], world[1] / world[3], world[2] / world[3], 1});
            Vec3 d{float(m[0] + 0.5) - eye.x, float(m[1] + 0.5) - eye.y, float(m[2] + 0.5) - eye.z};
            // The shader's ray runs to the unit cube's exit face at t = 1.
            float tFarCube = 1e30f, tNearCube = -1e30f;
            for (int a = 0; a < 3; ++a) {
                // Near-zero components are replaced so the slab divisions stay finite.
                if (std::fabs(d[a]) < 1e-12f)
                    d[a] = 1e-12f;
                const float t0 = (0 - eye[a]) / d[a], t1 = (1 - eye[a]) / d[a];
                tNearCube = std::max(tNearCube, std::min(t0, t1));
                tFarCube = std::min(tFarCube, std::max(t0, t1));
            }
            Vec3 rgb{};
            float alpha = 0;
            // The ray must leave the cube in front of the eye.
            if (tFarCube > std::max(tNearCube, 0.0f)) {
                // Rescaled so that t = 1 is the cube's exit face; t = 0 is the eye.
                d = tFarCube * d;
                // The clip box slab test, kept within eye to exit.
                float tEnter = 0, tExit = 1;
                for (int a = 0; a < 3; ++a) {
                    const float t0 = (low[a] - eye[a]) / d[a], t1 = (high[a] - eye[a]) / d[a];
                    tEnter = std::max(tEnter, std::min(t0, t1));
                    tExit = std::min(tExit, std::max(t0, t1));
                }
                const float length = std::sqrt(d.x * extents.x * d.x * extents.x + d.y * extents.y * d.y * extents.y +
                                               d.z * extents.z * d.z * extents.z);
                // dt is the step as a fraction of t; for example, a 300 mm ray with step 0.5 gives
                // dt 1/600.
                const float dt = frame.step / length;
                const float tStart = tEnter + (frame.jitter ? jitter(fx, fy) : 0.0f) * dt;
                const int blend = u.blendMode;
                const float level = float(frame.wlww[0]), width = float(frame.wlww[1]);
                // Blend mode 1 keeps the largest sample and any other nonzero mode the smallest.
                if (tExit > tStart && blend != 0) {
                    // The largest or smallest sample, grey through the window, opaque.
                    const int count = std::min(int((tExit - tStart) / dt) + 1, 16384);
                    float extreme = blend == 1 ? -1e30f : 1e30f;
                    for (int k = 0; k < count; ++k) {
                        const float value = sample(volume, eye + ((tStart + float(k) * dt) * d));
                        extreme = blend == 1 ? std::max(extreme, value) : std::min(extreme, value);
                    }
                    const float grey = windowGrey(extreme, level, width);
                    rgb = Vec3{grey, grey, grey};
                    alpha = 1;
                } else if (tExit > tStart) {
                    const int count = std::min(int((tExit - tStart) / dt) + 1, 16384);
                    float previous = sample(volume, eye + (tStart * d));
                    Channels previousIntegral = transfer.integrals(previous);
                    for (int k = 1; k < count; ++k) {
                        const float value = sample(volume, eye + ((tStart + float(k) * dt) * d));
                        const Channels integral = transfer.integrals(value);
                        auto [r, g, b, opacity] = transfer.segment(previous, value, previousIntegral, integral);
                        // Nearly transparent segments skip the six extra samples of shading.
                        if (frame.lighting && opacity > 0.002f) {
                            // The light position is sample k − 1 plus the lit fraction of the
                            // segment up to sample k.
                            const float at = float(k) - 1 + transfer.litFraction(previous, value);
                            const Vec3 shaded =
                                lit(volume, {r, g, b}, eye + ((tStart + at * dt) * d), eye, extents, *frame.lighting);
                            r = shaded.x;
                            g = shaded.y;
                            b = shaded.z;
                        }
                        if (opacity > 0) {
                            // Opacity is capped just below 1 so the base of the power stays
                            // positive.
                            const float segment = 1 - std::pow(1 - std::min(opacity, 0.999999f), exponent);
                            // Front to back with premultiplied colour: each segment adds only what
                            // the opacity gathered so far lets through.
                            rgb = rgb + ((1 - alpha) * segment) * Vec3{r, g, b};
                            alpha += (1 - alpha) * segment;
                            // Stops once the opacity gathered exceeds terminationOpacity.
                            if (alpha > frame.terminationOpacity)
                                break;
                        }
                        previous = value;
                        previousIntegral = integral;
                    }
                }
            }
            // Adds the clear colour through the remaining transparency and rounds to 0..255.
            const auto channel = [&](float premultiplied, double clear) {
                return int(std::lround(255.0 * std::clamp(premultiplied + (1 - alpha) * clear, 0.0, 1.0)));
            };
            image.setPixel(px, py, qRgb(channel(rgb.x, frame.clear.redF()), channel(rgb.y, frame.clear.greenF()),
                                        channel(rgb.z, frame.clear.blueF())));
        }
    return image;
}
