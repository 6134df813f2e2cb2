#include "platform/devsim/DevsimCameraScene.h"

#include <algorithm>
#include <cmath>

namespace {

// Small, fast and the same everywhere, so a channel's pictures do not depend on the C library.
struct XorShift
{
    uint32_t state;
    explicit XorShift(uint32_t seed) : state(seed ? seed : 0x9e3779b9u) {}
    uint32_t next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    int range(int lo, int hi) { return lo + int(next() % uint32_t(hi - lo + 1)); }
};

// Adds value noise to a plane: random values on a grid of `cell` pixels, bilinearly
// interpolated, within +-amplitude. cell 1 is plain per-pixel noise.
void addNoise(std::vector<int> &plane, int w, int h, int cell, int amplitude, XorShift &rng)
{
    const int gw = w / cell + 2, gh = h / cell + 2;
    std::vector<int> grid(size_t(gw) * size_t(gh));
    for (int &g : grid)
        g = rng.range(-amplitude, amplitude);
    for (int y = 0; y < h; ++y) {
        const int gy = y / cell, fy = (y % cell) * 256 / cell;
        for (int x = 0; x < w; ++x) {
            const int gx = x / cell, fx = (x % cell) * 256 / cell;
            const int *g0 = &grid[size_t(gy) * size_t(gw) + size_t(gx)];
            const int *g1 = g0 + gw;
            const int top = g0[0] * (256 - fx) + g0[1] * fx;
            const int bottom = g1[0] * (256 - fx) + g1[1] * fx;
            plane[size_t(y) * size_t(w) + size_t(x)] += (top * (256 - fy) + bottom * fy) >> 16;
        }
    }
}

std::vector<uint8_t> clamped(const std::vector<int> &plane, int lo, int hi)
{
    std::vector<uint8_t> out(plane.size());
    for (size_t i = 0; i < plane.size(); ++i)
        out[i] = uint8_t(std::clamp(plane[i], lo, hi));
    return out;
}

// Bilinear sample of a plane at a fractional offset: the view pans by fractions of a
// pixel, as a camera's does, so the encoder cannot find exact matches.
void sample(const std::vector<uint8_t> &src, int srcWidth, double ox, double oy, uint8_t *dst, int dstStride, int w,
            int h)
{
    const int ix = int(ox), iy = int(oy);
    const int fx = int((ox - ix) * 256), fy = int((oy - iy) * 256);
    const int w00 = (256 - fx) * (256 - fy), w01 = fx * (256 - fy), w10 = (256 - fx) * fy, w11 = fx * fy;
    for (int y = 0; y < h; ++y) {
        const uint8_t *s0 = &src[size_t(iy + y) * size_t(srcWidth) + size_t(ix)];
        const uint8_t *s1 = s0 + srcWidth;
        uint8_t *d = dst + y * dstStride;
        for (int x = 0; x < w; ++x)
            d[x] = uint8_t((w00 * s0[x] + w01 * s0[x + 1] + w10 * s1[x] + w11 * s1[x + 1] + 32768) >> 16);
    }
}

} // namespace

DevsimCameraScene::DevsimCameraScene(int width, int height, int loopFrames, uint32_t seed)
    : m_width(width), m_height(height), m_loop(std::max(1, loopFrames)), m_seed(seed)
{
    XorShift rng(seed);
    m_radius = std::max(4, width / 32);
    // Room for the circle and one more pixel for the interpolation; even, for the chroma.
    m_sceneWidth = (width + 2 * m_radius + 4) & ~1;
    m_sceneHeight = (height + 2 * m_radius + 4) & ~1;
    const int sw = m_sceneWidth, sh = m_sceneHeight;

    // Luma: large shapes of light, smaller blotches, fine grain.
    std::vector<int> y(size_t(sw) * size_t(sh), 110);
    addNoise(y, sw, sh, std::max(8, sw / 8), 50, rng);
    addNoise(y, sw, sh, std::max(4, sw / 32), 25, rng);
    addNoise(y, sw, sh, 6, 14, rng);
    addNoise(y, sw, sh, 1, 10, rng);
    // Buildings: flat fronts with sharp edges and rows of windows.
    const int buildings = 5 + rng.range(0, 4);
    for (int b = 0; b < buildings; ++b) {
        const int bw = rng.range(sw / 10, sw / 4), bh = rng.range(sh / 5, sh / 2);
        const int bx = rng.range(0, sw - bw), by = sh - bh - rng.range(0, sh / 4);
        const int tone = rng.range(-50, 50), window = std::max(3, sw / 100);
        for (int row = std::max(0, by); row < std::min(sh, by + bh); ++row)
            for (int col = bx; col < bx + bw; ++col) {
                const bool glass = ((col - bx) / window) % 3 == 1 && ((row - by) / window) % 3 == 1;
                int &v = y[size_t(row) * size_t(sw) + size_t(col)];
                v = v / 3 + 80 + tone + (glass ? 60 : 0);
            }
    }
    m_y = clamped(y, 16, 235);

    const int cw = sw / 2, ch = sh / 2;
    std::vector<int> u(size_t(cw) * size_t(ch), 128), v(size_t(cw) * size_t(ch), 128);
    addNoise(u, cw, ch, std::max(8, cw / 6), 22, rng);
    addNoise(u, cw, ch, 4, 6, rng);
    addNoise(v, cw, ch, std::max(8, cw / 6), 22, rng);
    addNoise(v, cw, ch, 4, 6, rng);
    m_u = clamped(u, 16, 240);
    m_v = clamped(v, 16, 240);

    // Objects crossing the view at different speeds and in both directions.
    const int objects = 3 + rng.range(0, 2);
    for (int i = 0; i < objects; ++i) {
        Object o;
        o.width = std::max(4, rng.range(width / 12, width / 5)) & ~1;
        o.height = std::max(4, rng.range(height / 12, height / 5)) & ~1;
        o.y = rng.range(0, std::max(0, height - o.height)) & ~1;
        o.laps = rng.range(1, 2) * (i % 2 ? -1 : 1);
        o.u = uint8_t(rng.range(60, 196));
        o.v = uint8_t(rng.range(60, 196));
        std::vector<int> t(size_t(o.width) * size_t(o.height), rng.range(40, 200));
        addNoise(t, o.width, o.height, 3, 30, rng);
        addNoise(t, o.width, o.height, 1, 10, rng);
        for (int row = 0; row < o.height; ++row)
            for (int col = 0; col < o.width; ++col)
                if (row < 2 || col < 2 || row >= o.height - 2 || col >= o.width - 2)
                    t[size_t(row) * size_t(o.width) + size_t(col)] = 24;
        o.texture = clamped(t, 16, 235);
        m_objects.push_back(std::move(o));
    }
}

void DevsimCameraScene::view(double angle, double *x, double *y) const
{
    *x = m_radius + m_radius * std::cos(angle);
    *y = m_radius + m_radius * std::sin(angle);
}

void DevsimCameraScene::draw(const DevsimPattern::Planes &p, int frame) const
{
    const int w = std::min(p.width, m_width), h = std::min(p.height, m_height);
    const int phase = ((frame % m_loop) + m_loop) % m_loop;
    double ox = 0, oy = 0;
    view(2 * M_PI * phase / m_loop, &ox, &oy);
    sample(m_y, m_sceneWidth, ox, oy, p.y, p.strideY, w, h);
    sample(m_u, m_sceneWidth / 2, ox / 2, oy / 2, p.u, p.strideU, (w + 1) / 2, (h + 1) / 2);
    sample(m_v, m_sceneWidth / 2, ox / 2, oy / 2, p.v, p.strideV, (w + 1) / 2, (h + 1) / 2);

    for (const Object &o : m_objects) {
        // Enters on one side and has left on the other after loop / |laps| pictures.
        const int span = w + o.width;
        int x = int(int64_t(std::abs(o.laps)) * phase * span / m_loop % span) - o.width;
        if (o.laps < 0)
            x = w - x - o.width;
        x &= ~1;
        for (int row = 0; row < o.height && o.y + row < h; ++row) {
            const uint8_t *src = &o.texture[size_t(row) * size_t(o.width)];
            uint8_t *dst = p.y + (o.y + row) * p.strideY;
            for (int col = std::max(0, -x); col < o.width && x + col < w; ++col)
                dst[x + col] = src[col];
        }
        for (int row = o.y / 2; row < std::min((o.y + o.height) / 2, (h + 1) / 2); ++row)
            for (int col = std::max(0, x / 2); col < std::min((x + o.width) / 2, (w + 1) / 2); ++col) {
                p.u[row * p.strideU + col] = o.u;
                p.v[row * p.strideV + col] = o.v;
            }
    }

    // Sensor noise, different in every picture of the loop.
    XorShift rng(m_seed ^ (uint32_t(phase + 1) * 0x9e3779b9u));
    for (int row = 0; row < h; ++row) {
        uint8_t *d = p.y + row * p.strideY;
        for (int col = 0; col < w; ++col)
            d[col] = uint8_t(std::clamp(int(d[col]) + int(rng.next() % 5) - 2, 16, 235));
    }
}
