#include "toolkit/mesh_raster.h"

#include <QImage>
#include <QTransform>

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace pemmo {

namespace {

// One edge as a*x + b*y + c, positive on the inside. Ties (a pixel centre on the edge)
// go to the side where a > 0, or b > 0 for a horizontal edge: the neighbouring triangle
// sees the same edge with every coefficient negated exactly, so it gets the other answer.
struct Edge {
    double a = 0, b = 0, c = 0;
    double inverseA = 0; // 1 / a, exact under negation like a itself
    bool inclusive() const { return a > 0 || (a == 0 && b > 0); }
};

Edge edgeOf(QPointF p, QPointF q, bool flip)
{
    Edge e { p.y() - q.y(), q.x() - p.x(), p.x() * q.y() - q.x() * p.y() };
    if (flip)
        e = { -e.a, -e.b, -e.c };
    e.inverseA = e.a != 0 ? 1.0 / e.a : 0.0;
    return e;
}

// Blends two pixels by weight w (0..256) toward q, on the red/blue and alpha/green pairs at once.
inline std::uint32_t mix(std::uint32_t p, std::uint32_t q, std::uint32_t w)
{
    const std::uint32_t iw = 256 - w;
    const std::uint32_t rb = (((p & 0x00FF00FF) * iw + (q & 0x00FF00FF) * w) >> 8) & 0x00FF00FF;
    const std::uint32_t ag = ((((p >> 8) & 0x00FF00FF) * iw + ((q >> 8) & 0x00FF00FF) * w)) & 0xFF00FF00;
    return rb | ag;
}

// Scales every channel of a premultiplied pixel by s (0..256).
inline std::uint32_t scaled(std::uint32_t p, std::uint32_t s)
{
    const std::uint32_t rb = (((p & 0x00FF00FF) * s) >> 8) & 0x00FF00FF;
    const std::uint32_t ag = (((p >> 8) & 0x00FF00FF) * s) & 0xFF00FF00;
    return rb | ag;
}

inline std::uint32_t sourceOver(std::uint32_t dst, std::uint32_t src)
{
    const std::uint32_t sa = src >> 24;
    if (sa == 255)
        return src;
    if (sa == 0 && src == 0)
        return dst;
    return src + scaled(dst, 256 - (sa + (sa >> 7)));
}

// Texture sampling in 16.16 fixed point: (u, v) in texture pixels, pixel centres at half
// steps; beyond the edges the edge pixels repeat.
class Texture {
public:
    explicit Texture(const QImage& image)
        : m_bits(reinterpret_cast<const std::uint32_t*>(image.constBits()))
        , m_stride(static_cast<int>(image.bytesPerLine() / 4))
        , m_width(image.width())
        , m_height(image.height())
        , m_maxU((static_cast<std::int64_t>(image.width()) - 1) << 16)
        , m_maxV((static_cast<std::int64_t>(image.height()) - 1) << 16)
    {
    }

    std::uint32_t nearest(std::int64_t u, std::int64_t v) const
    {
        const auto x = static_cast<int>(std::clamp<std::int64_t>(u >> 16, 0, m_width - 1));
        const auto y = static_cast<int>(std::clamp<std::int64_t>(v >> 16, 0, m_height - 1));
        return m_bits[y * m_stride + x];
    }

    // Expects (u, v) already moved back by half a pixel.
    std::uint32_t bilinear(std::int64_t u, std::int64_t v) const
    {
        const std::int64_t fu = std::clamp<std::int64_t>(u, 0, m_maxU);
        const std::int64_t fv = std::clamp<std::int64_t>(v, 0, m_maxV);
        const auto x0 = static_cast<int>(fu >> 16);
        const auto y0 = static_cast<int>(fv >> 16);
        const int x1 = std::min(x0 + 1, m_width - 1);
        const int y1 = std::min(y0 + 1, m_height - 1);
        const auto wx = static_cast<std::uint32_t>((fu >> 8) & 0xFF);
        const auto wy = static_cast<std::uint32_t>((fv >> 8) & 0xFF);
        const std::uint32_t* row0 = m_bits + y0 * m_stride;
        const std::uint32_t* row1 = m_bits + y1 * m_stride;
        return mix(mix(row0[x0], row0[x1], wx), mix(row1[x0], row1[x1], wx), wy);
    }

    // Bilinear for (u, v) strictly inside the last texel row and column, so the four
    // neighbours exist without clamping. Both weights are taken at 8 bits.
    std::uint32_t bilinearInside(std::int64_t u, std::int64_t v) const
    {
        const auto x0 = static_cast<int>(u >> 16);
        const auto y0 = static_cast<int>(v >> 16);
        const auto wx = static_cast<std::uint32_t>((u >> 8) & 0xFF);
        const auto wy = static_cast<std::uint32_t>((v >> 8) & 0xFF);
        const std::uint32_t* row0 = m_bits + y0 * m_stride + x0;
        const std::uint32_t* row1 = row0 + m_stride;
#if defined(__SSE2__)
        // The four neighbours widened to 16-bit lanes as (top-left, bottom-left) and
        // (top-right, bottom-right): columns first, then rows.
        const __m128i zero = _mm_setzero_si128();
        const __m128i pairs = _mm_unpacklo_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row0)),
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row1)));
        const __m128i left = _mm_unpacklo_epi8(pairs, zero);
        const __m128i right = _mm_unpackhi_epi8(pairs, zero);
        const __m128i across = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(left, _mm_set1_epi16(static_cast<short>(256 - wx))),
                                                  _mm_mullo_epi16(right, _mm_set1_epi16(static_cast<short>(wx)))),
            8);
        // Weights (256 - wy) for the top four lanes and wy for the bottom four, spread by unpacking.
        __m128i rowWeights = _mm_cvtsi32_si128(static_cast<int>((256 - wy) | (wy << 16)));
        rowWeights = _mm_unpacklo_epi16(rowWeights, rowWeights);
        rowWeights = _mm_unpacklo_epi32(rowWeights, rowWeights);
        const __m128i down = _mm_mullo_epi16(across, rowWeights);
        const __m128i sum = _mm_srli_epi16(_mm_add_epi16(down, _mm_srli_si128(down, 8)), 8);
        return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(sum, zero)));
#else
        return mix(mix(row0[0], row0[1], wx), mix(row1[0], row1[1], wx), wy);
#endif
    }

    std::int64_t maxU() const { return m_maxU; }
    std::int64_t maxV() const { return m_maxV; }

    bool isEmpty() const { return m_width <= 0 || m_height <= 0; }

private:
    const std::uint32_t* m_bits;
    int m_stride;
    int m_width;
    int m_height;
    std::int64_t m_maxU;
    std::int64_t m_maxV;
};

// A truncating cast: a sixty-five-thousandth of a texel does not matter, a libm call per row does.
std::int64_t toFixed(double v)
{
    return static_cast<std::int64_t>(std::clamp(v, -1e9, 1e9) * 65536.0);
}

// The steps k in [first, end) of a run of `count` where 0 <= start + k step < limit.
struct Run {
    std::int64_t first = 0;
    std::int64_t end = 0;
};

Run insideRun(std::int64_t start, std::int64_t step, std::int64_t limit, std::int64_t count)
{
    Run run { 0, count };
    if (step == 0) {
        if (start < 0 || start >= limit)
            run.end = 0;
        return run;
    }
    if (step > 0) {
        if (start < 0)
            run.first = (-start + step - 1) / step;
        run.end = limit > start ? (limit - start + step - 1) / step : 0;
    } else {
        const std::int64_t back = -step;
        run.end = start >= 0 ? start / back + 1 : 0;
        if (start >= limit)
            run.first = (start - limit) / back + 1;
    }
    run.first = std::clamp<std::int64_t>(run.first, 0, count);
    run.end = std::clamp<std::int64_t>(run.end, run.first, count);
    return run;
}

// Rounding up and down without a library call (ceil and floor are calls on baseline x86-64).
// Inputs are within +-1e9.
int ceilInt(double v)
{
    const int i = static_cast<int>(v);
    return i < v ? i + 1 : i;
}

int floorInt(double v)
{
    const int i = static_cast<int>(v);
    return i > v ? i - 1 : i;
}

// The range of pixel columns [lo, hi) in row y (centre y + 0.5) on the inside of one edge.
void narrow(const Edge& e, double yc, int& lo, int& hi)
{
    const double rest = e.b * yc + e.c;
    if (e.a == 0) {
        if (rest < 0 || (rest == 0 && !e.inclusive()))
            hi = lo;
        return;
    }
    const double t = -rest * e.inverseA - 0.5; // the column index where the centre meets the edge
    if (!std::isfinite(t)) {
        hi = lo;
        return;
    }
    const int column = ceilInt(std::clamp(t, -1e9, 1e9));
    if (e.a > 0)
        lo = std::max(lo, column);
    else
        hi = std::min(hi, column);
}

}

void MeshRaster::draw(QImage& target, const QTransform& toTarget, const Mesh& mesh, const QImage& texture,
    const MeshRasterParams& params)
{
    if (target.format() != QImage::Format_ARGB32_Premultiplied || texture.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    const Texture tex(texture);
    const QRect clip = params.clip.intersected(target.rect());
    const int alpha = std::clamp(params.alpha, 0, 255);
    if (tex.isEmpty() || clip.isEmpty() || alpha == 0)
        return;
    const std::uint32_t fade = static_cast<std::uint32_t>(alpha + (alpha >> 7));
    const std::size_t vertexCount = std::min(mesh.positions.size(), mesh.texCoords.size());
    m_mapped.resize(vertexCount);
    for (std::size_t i = 0; i < vertexCount; ++i)
        m_mapped[i] = toTarget.map(mesh.positions[i]);
    const int stride = static_cast<int>(target.bytesPerLine() / 4);
    auto* const bits = reinterpret_cast<std::uint32_t*>(target.bits());

    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const std::uint32_t i0 = mesh.indices[i], i1 = mesh.indices[i + 1], i2 = mesh.indices[i + 2];
        if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount)
            continue;
        const QPointF p0 = m_mapped[i0];
        const QPointF p1 = m_mapped[i1];
        const QPointF p2 = m_mapped[i2];
        const double area = (p1.x() - p0.x()) * (p2.y() - p0.y()) - (p2.x() - p0.x()) * (p1.y() - p0.y());
        if (!(std::abs(area) > 1e-12) || !std::isfinite(area))
            continue;
        const double minY = std::min({ p0.y(), p1.y(), p2.y() });
        const double maxY = std::max({ p0.y(), p1.y(), p2.y() });
        const int rowFirst = std::max(clip.top(), floorInt(std::clamp(minY, -1e9, 1e9)));
        const int rowEnd = std::min(clip.bottom() + 1, ceilInt(std::clamp(maxY, -1e9, 1e9)));
        // A triangle wholly off the clip (a repaint of a small area) costs no set-up.
        if (rowFirst >= rowEnd || std::max({ p0.x(), p1.x(), p2.x() }) < clip.left()
            || std::min({ p0.x(), p1.x(), p2.x() }) > clip.right() + 1)
            continue;
        const bool flip = area < 0;
        const Edge edges[3] = { edgeOf(p1, p2, flip), edgeOf(p2, p0, flip), edgeOf(p0, p1, flip) };

        // Texture coordinates as affine functions of the pixel: barycentric weights are the
        // edge functions over twice the area.
        const QPointF t0 = mesh.texCoords[i0], t1 = mesh.texCoords[i1], t2 = mesh.texCoords[i2];
        const double inv = 1.0 / std::abs(area);
        const double ua = (edges[0].a * t0.x() + edges[1].a * t1.x() + edges[2].a * t2.x()) * inv;
        const double ub = (edges[0].b * t0.x() + edges[1].b * t1.x() + edges[2].b * t2.x()) * inv;
        const double uc = (edges[0].c * t0.x() + edges[1].c * t1.x() + edges[2].c * t2.x()) * inv;
        const double va = (edges[0].a * t0.y() + edges[1].a * t1.y() + edges[2].a * t2.y()) * inv;
        const double vb = (edges[0].b * t0.y() + edges[1].b * t1.y() + edges[2].b * t2.y()) * inv;
        const double vc = (edges[0].c * t0.y() + edges[1].c * t1.y() + edges[2].c * t2.y()) * inv;

        for (int y = rowFirst; y < rowEnd; ++y) {
            const double yc = y + 0.5;
            int lo = clip.left();
            int hi = clip.right() + 1;
            for (const Edge& e : edges)
                narrow(e, yc, lo, hi);
            if (lo >= hi)
                continue;
            std::uint32_t* out = bits + y * stride;
            const std::int64_t du = toFixed(ua);
            const std::int64_t dv = toFixed(va);
            if (params.sampling == Sampling::bilinear) {
                std::int64_t u = toFixed(ua * (lo + 0.5) + ub * yc + uc - 0.5);
                std::int64_t v = toFixed(va * (lo + 0.5) + vb * yc + vc - 0.5);
                // Where the samples stay clear of the texture's last row and column they need
                // no clamping: u and v are linear along the span, so that part is one run.
                // Both ends inside means all of it is, the common case, found without dividing.
                int runFirst = hi;
                int runEnd = hi;
                const std::int64_t steps = hi - 1 - lo;
                const auto inside = [&](std::int64_t su, std::int64_t sv) {
                    return su >= 0 && sv >= 0 && su < tex.maxU() && sv < tex.maxV();
                };
                if (alpha == 255 && inside(u, v) && inside(u + steps * du, v + steps * dv)) {
                    runFirst = lo;
                } else if (alpha == 255) {
                    const Run ru = insideRun(u, du, tex.maxU(), hi - lo);
                    const Run rv = insideRun(v, dv, tex.maxV(), hi - lo);
                    runFirst = lo + static_cast<int>(std::max(ru.first, rv.first));
                    runEnd = std::max(runFirst, lo + static_cast<int>(std::min(ru.end, rv.end)));
                }
                const auto clamped = [&](int from, int to) {
                    for (int x = from; x < to; ++x, u += du, v += dv) {
                        const std::uint32_t src = tex.bilinear(u, v);
                        out[x] = sourceOver(out[x], alpha < 255 ? scaled(src, fade) : src);
                    }
                };
                clamped(lo, runFirst);
                for (int x = runFirst; x < runEnd; ++x, u += du, v += dv)
                    out[x] = sourceOver(out[x], tex.bilinearInside(u, v));
                clamped(runEnd, hi);
            } else {
                std::int64_t u = toFixed(ua * (lo + 0.5) + ub * yc + uc);
                std::int64_t v = toFixed(va * (lo + 0.5) + vb * yc + vc);
                for (int x = lo; x < hi; ++x, u += du, v += dv) {
                    const std::uint32_t src = tex.nearest(u, v);
                    out[x] = sourceOver(out[x], alpha < 255 ? scaled(src, fade) : src);
                }
            }
        }
    }
}

}
