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

// One edge from p to q as a*x + b*y + c: positive inside a triangle whose corners, taken
// in its edges' order, give a positive area.
struct Edge {
    std::int64_t a = 0, b = 0, c = 0;
};

Edge edgeOf(SnappedPoint p, SnappedPoint q)
{
    return { p.y - q.y, q.x - p.x, p.x * q.y - q.x * p.y };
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
#if defined(__SSE2__)
        const __m128i top = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(row0[x0])), _mm_cvtsi32_si128(static_cast<int>(row0[x1])));
        const __m128i bottom = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(row1[x0])), _mm_cvtsi32_si128(static_cast<int>(row1[x1])));
        return blend(top, bottom, wx, wy);
#else
        return mix(mix(row0[x0], row0[x1], wx), mix(row1[x0], row1[x1], wx), wy);
#endif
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
        return blend(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row0)), _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row1)),
            wx, wy);
#else
        return mix(mix(row0[0], row0[1], wx), mix(row1[0], row1[1], wx), wy);
#endif
    }

    // The last texel column's and row's centres, in texels from the first.
    double lastU() const { return m_width - 1; }
    double lastV() const { return m_height - 1; }

    bool isEmpty() const { return m_width <= 0 || m_height <= 0; }

private:
#if defined(__SSE2__)
    // The two texels of a row (left, right) and of the next blended as mix() would, columns
    // first, then rows, each rounded down: one multiply-add per step with each channel's two
    // values side by side in 16-bit lanes. All values stay below 2^15, so the signed
    // multiply-add is exact.
    static std::uint32_t blend(__m128i top, __m128i bottom, std::uint32_t wx, std::uint32_t wy)
    {
        const __m128i zero = _mm_setzero_si128();
        // (left, right) byte pairs per channel, the top row in the low half, the bottom in the high.
        const __m128i pairs = _mm_unpacklo_epi64(_mm_unpacklo_epi8(top, _mm_srli_epi64(top, 32)),
            _mm_unpacklo_epi8(bottom, _mm_srli_epi64(bottom, 32)));
        const __m128i across = _mm_shuffle_epi32(_mm_cvtsi32_si128(static_cast<int>((256 - wx) | (wx << 16))), 0);
        const __m128i topRow = _mm_srli_epi32(_mm_madd_epi16(_mm_unpacklo_epi8(pairs, zero), across), 8);
        const __m128i bottomRow = _mm_srli_epi32(_mm_madd_epi16(_mm_unpackhi_epi8(pairs, zero), across), 8);
        const __m128i down = _mm_shuffle_epi32(_mm_cvtsi32_si128(static_cast<int>((256 - wy) | (wy << 16))), 0);
        const __m128i sum = _mm_srli_epi32(_mm_madd_epi16(_mm_or_si128(topRow, _mm_slli_epi32(bottomRow, 16)), down), 8);
        const __m128i packed = _mm_packs_epi32(sum, zero);
        return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(packed, zero)));
    }
#endif

    const std::uint32_t* m_bits;
    int m_stride;
    int m_width;
    int m_height;
    std::int64_t m_maxU;
    std::int64_t m_maxV;
};

// A truncating cast: a sixty-five-thousandth of a texel does not matter, a libm call does.
std::int64_t toFixed(double v)
{
    return static_cast<std::int64_t>(std::clamp(v, -1e9, 1e9) * 65536.0);
}

// Which pixels a triangle covers is decided on its corners snapped to a 256th of a pixel,
// where every edge test is exact in integers. Ties (a pixel centre on an edge) go to the
// side where a > 0, or b > 0 for an edge along the rows, as if the centre sat a hair right
// and a hair less below: triangles that share an edge see it with every coefficient negated
// and get the other answer, and of the triangles round a shared corner exactly one takes a
// centre on it. So a mesh shows no seams and no pixel blended twice.
constexpr int subpixelBits = 8;
constexpr std::int64_t subpixels = std::int64_t { 1 } << subpixelBits;
constexpr std::int64_t halfPixel = subpixels / 2;
// Corners are held this many pixels from the origin at most, far past any image, and rows
// past it are left alone, which keeps every product of snapped coordinates within 64 bits.
constexpr double farthest = 1 << 18;
constexpr int rowLimit = 1 << 18;

// The nearest 256th of a pixel; a position that is not a number lands on the origin, where
// its triangles are dropped anyway for their area.
std::int64_t snap(double v)
{
    const double units = (std::isfinite(v) ? std::clamp(v, -farthest, farthest) : 0.0) * subpixels + 0.5;
    const auto i = static_cast<std::int64_t>(units);
    return i > units ? i - 1 : i;
}

// The first pixel row (or column) whose centre lies at or past snapped coordinate v.
std::int64_t firstCentreFrom(std::int64_t v)
{
    return -((halfPixel - v) >> subpixelBits);
}

// Division rounding down and up, for d > 0. A quotient in doubles is within one of the true
// one for these magnitudes and much cheaper than a 64-bit integer division; integer checks
// then settle it exactly.
std::int64_t floorDiv(std::int64_t n, std::int64_t d)
{
    auto q = static_cast<std::int64_t>(static_cast<double>(n) / static_cast<double>(d));
    std::int64_t rest = n - q * d;
    while (rest < 0) {
        --q;
        rest += d;
    }
    while (rest >= d) {
        ++q;
        rest -= d;
    }
    return q;
}

std::int64_t ceilDiv(std::int64_t n, std::int64_t d)
{
    return -floorDiv(-n, d);
}

// Which columns of each row a triangle covers, set up once per triangle and stepped from row
// to row without dividing. Of its three edges one bounds every row on one side and two share
// the other side, the upper one down to their shared corner and the lower one after it (at
// the corner's row both give the same column). An edge along the rows keeps whole rows on its
// inside instead, and the two sides are then single edges.
class Spans {
public:
    // Narrows the rows [first, end) to those inside the edges along the rows, then starts at
    // the first of them.
    Spans(const Edge (&edges)[3], const std::int64_t (&topY)[3], int& first, int& end)
    {
        int lefts[2] = {};
        int rights[2] = {};
        int leftCount = 0;
        int rightCount = 0;
        for (int i = 0; i < 3; ++i) {
            const Edge& e = edges[i];
            if (e.a > 0)
                lefts[leftCount++] = i;
            else if (e.a < 0)
                rights[rightCount++] = i;
            else if (e.b > 0) // inside from the row where b y + c >= 0 down
                first = static_cast<int>(std::clamp<std::int64_t>(ceilDiv(-e.c - e.b * halfPixel, e.b * subpixels), first, end));
            else // inside up to the row where b y + c > 0 stops
                end = static_cast<int>(std::clamp<std::int64_t>(ceilDiv(e.c + e.b * halfPixel, -e.b * subpixels), first, end));
        }
        m_switchRow = end;
        if (first >= end)
            return;
        const bool leftShared = leftCount == 2;
        const int (&shared)[2] = leftShared ? lefts : rights;
        const int single = leftShared ? rights[0] : lefts[0];
        int upper = shared[0];
        int lower = shared[0];
        if (leftCount + rightCount == 3) {
            // The upper edge's top lies above the lower's, which is their shared corner.
            const bool inOrder = topY[shared[0]] < topY[shared[1]];
            upper = inOrder ? shared[0] : shared[1];
            lower = inOrder ? shared[1] : shared[0];
            m_switchRow = static_cast<int>(std::clamp<std::int64_t>(ceilDiv(topY[lower] - halfPixel, subpixels), first, end));
        }
        // Rows that all lie below the shared corner start on the lower edge.
        const int startEdge = m_switchRow > first ? upper : lower;
        if (m_switchRow <= first)
            m_switchRow = end;
        m_sharedOnLeft = leftShared;
        m_left = sideAt(edges[leftShared ? startEdge : single], first, end - first);
        m_right = sideAt(edges[leftShared ? single : startEdge], first, end - first);
        if (m_switchRow < end)
            m_next = sideAt(edges[lower], m_switchRow, end - m_switchRow);
    }

    // The row from which the shared side follows its lower edge.
    int switchRow() const { return m_switchRow; }

    void switchEdge() { (m_sharedOnLeft ? m_left : m_right) = m_next; }

    // Narrows [lo, hi) to the columns of the current row inside the triangle.
    void narrow(int& lo, int& hi) const
    {
        const int first = static_cast<int>(std::clamp<std::int64_t>(m_left.column, lo, hi));
        hi = static_cast<int>(std::clamp<std::int64_t>(m_right.column, first, hi));
        lo = first;
    }

    void nextRow()
    {
        m_left.step();
        m_right.step();
    }

private:
    // The column where one edge starts or ends the row's span: the exact ceiling of
    // numerator / denominator, whose numerator grows by a fixed amount each row, kept as
    // a quotient and a remainder (numerator = column * denominator - remainder).
    struct Side {
        std::int64_t column = 0;
        std::int64_t remainder = 0;
        std::int64_t denominator = 1;
        std::int64_t columnStep = 0;
        std::int64_t remainderStep = 0;

        // A side used for one row only needs no steps.
        static Side from(std::int64_t numerator, std::int64_t denominator, std::int64_t numeratorStep, int rows)
        {
            Side side;
            side.column = ceilDiv(numerator, denominator);
            side.remainder = side.column * denominator - numerator;
            side.denominator = denominator;
            if (rows > 1) {
                side.columnStep = floorDiv(numeratorStep, denominator);
                side.remainderStep = numeratorStep - side.columnStep * denominator;
            }
            return side;
        }

        void step()
        {
            column += columnStep;
            remainder -= remainderStep;
            // Back into [0, denominator) by carrying one column, without a branch.
            const std::int64_t carry = remainder >> 63;
            remainder += denominator & carry;
            column -= carry;
        }
    };

    // Where edge e bounds row `row`: for a > 0 the span starts at the first column with
    // x >= (-(b y + c) - a / 2) / a in pixels; for a < 0 it ends at the first with
    // x >= ((b y + c) + a / 2) / -a.
    static Side sideAt(const Edge& e, int row, int rows)
    {
        const std::int64_t y = static_cast<std::int64_t>(row) * subpixels + halfPixel;
        if (e.a > 0)
            return Side::from(-(e.b * y + e.c) - e.a * halfPixel, e.a * subpixels, -e.b * subpixels, rows);
        return Side::from(e.b * y + e.c + e.a * halfPixel, -e.a * subpixels, e.b * subpixels, rows);
    }

    Side m_left;
    Side m_right;
    Side m_next; // the shared side's lower edge, from the switch row
    int m_switchRow = 0;
    bool m_sharedOnLeft = false;
};

// Texture coordinates of a triangle's pixels in 16.16 fixed point, exact integer sums from
// an anchor pixel that does not depend on the clip, so a repaint of an area samples every
// pixel exactly as the whole drawing does.
struct TexelSteps {
    int anchorX = 0;
    int anchorY = 0;
    std::int64_t u = 0, v = 0; // at the anchor pixel's centre
    std::int64_t du = 0, dv = 0; // per column
    std::int64_t duRow = 0, dvRow = 0; // per row
};

// Fills one triangle's rows [rowFirst, rowEnd), clipped to columns [clipLeft, clipEnd),
// blending `sample(u, v)` over each pixel.
template<typename Sample>
void fillRows(std::uint32_t* bits, int stride, Spans spans, const TexelSteps& steps, int rowFirst, int rowEnd,
    int clipLeft, int clipEnd, Sample sample)
{
    if (rowFirst >= rowEnd)
        return;
    const std::int64_t du = steps.du;
    const std::int64_t dv = steps.dv;
    // u and v at column 0 of the current row.
    std::int64_t uRow = steps.u + (rowFirst - steps.anchorY) * steps.duRow - steps.anchorX * du;
    std::int64_t vRow = steps.v + (rowFirst - steps.anchorY) * steps.dvRow - steps.anchorX * dv;
    std::uint32_t* line = bits + static_cast<std::ptrdiff_t>(rowFirst) * stride;
    for (int y = rowFirst; y < rowEnd; ++y, spans.nextRow(), uRow += steps.duRow, vRow += steps.dvRow, line += stride) {
        if (y == spans.switchRow())
            spans.switchEdge();
        int lo = clipLeft;
        int hi = clipEnd;
        spans.narrow(lo, hi);
        std::int64_t u = uRow + lo * du;
        std::int64_t v = vRow + lo * dv;
        for (int x = lo; x < hi; ++x, u += du, v += dv)
            line[x] = sourceOver(line[x], sample(u, v));
    }
}

// Whether every sample of a triangle whose corners sample at these texture points (already
// moved back by half a pixel) stays clear of the last texel row and column: the samples are
// blends of the corners, off by at most `slack` texels.
bool samplesInside(const double (&u)[3], const double (&v)[3], double slack, const Texture& tex)
{
    return std::min({ u[0], u[1], u[2] }) - slack >= 0 && std::min({ v[0], v[1], v[2] }) - slack >= 0
        && std::max({ u[0], u[1], u[2] }) + slack < tex.lastU() && std::max({ v[0], v[1], v[2] }) + slack < tex.lastV();
}

// Past this many texels per pixel a triangle is too thin to trust its corners' texture points
// for its pixels: a centre a rounding error outside it could sample far away.
constexpr double steepestTexels = 4096;

}

void MeshRaster::draw(QImage& target, const QTransform& toTarget, const Mesh& mesh, const QImage& texture,
    const MeshRasterParams& params)
{
    if (target.format() != QImage::Format_ARGB32_Premultiplied || texture.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    const Texture tex(texture);
    const QRect clip = params.clip.intersected(target.rect()).intersected(QRect(0, 0, target.width(), rowLimit));
    const int alpha = std::clamp(params.alpha, 0, 255);
    if (tex.isEmpty() || clip.isEmpty() || alpha == 0)
        return;
    const std::uint32_t fade = static_cast<std::uint32_t>(alpha + (alpha >> 7));
    const bool bilinear = params.sampling == Sampling::bilinear;
    // Bilinear samples are centred on texels, half a texel back.
    const double half = bilinear ? 0.5 : 0.0;
    const std::size_t vertexCount = std::min(mesh.positions.size(), mesh.texCoords.size());
    m_mapped.resize(vertexCount);
    m_snapped.resize(vertexCount);
    for (std::size_t i = 0; i < vertexCount; ++i) {
        m_mapped[i] = toTarget.map(mesh.positions[i]);
        m_snapped[i] = { snap(m_mapped[i].x()), snap(m_mapped[i].y()) };
    }
    const int stride = static_cast<int>(target.bytesPerLine() / 4);
    auto* const bits = reinterpret_cast<std::uint32_t*>(target.bits());
    const int clipLeft = clip.left();
    const int clipEnd = clip.right() + 1;

    const auto inside = [&tex](std::int64_t u, std::int64_t v) { return tex.bilinearInside(u, v); };
    const auto insideFaded = [&tex, fade](std::int64_t u, std::int64_t v) { return scaled(tex.bilinearInside(u, v), fade); };
    const auto clamped = [&tex, fade](std::int64_t u, std::int64_t v) { return fade < 256 ? scaled(tex.bilinear(u, v), fade) : tex.bilinear(u, v); };
    const auto nearest = [&tex, fade](std::int64_t u, std::int64_t v) { return fade < 256 ? scaled(tex.nearest(u, v), fade) : tex.nearest(u, v); };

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
        SnappedPoint s0 = m_snapped[i0];
        SnappedPoint s1 = m_snapped[i1];
        SnappedPoint s2 = m_snapped[i2];
        const std::int64_t snappedArea = (s1.x - s0.x) * (s2.y - s0.y) - (s2.x - s0.x) * (s1.y - s0.y);
        if (snappedArea == 0)
            continue;
        // The rows and columns whose pixel centres the triangle's bounds take in; a small
        // triangle between centres, or one wholly off the clip (a repaint of a small area),
        // costs no set-up.
        const std::int64_t top = std::min({ s0.y, s1.y, s2.y });
        const std::int64_t bottom = std::max({ s0.y, s1.y, s2.y });
        const std::int64_t left = std::min({ s0.x, s1.x, s2.x });
        const std::int64_t right = std::max({ s0.x, s1.x, s2.x });
        const std::int64_t columnFirst = firstCentreFrom(left);
        const std::int64_t columnEnd = firstCentreFrom(right + 1);
        int rowFirst = static_cast<int>(std::max<std::int64_t>(clip.top(), firstCentreFrom(top)));
        int rowEnd = static_cast<int>(std::min<std::int64_t>(clip.bottom() + 1, firstCentreFrom(bottom + 1)));
        if (rowFirst >= rowEnd || columnFirst >= columnEnd || columnEnd <= clipLeft || columnFirst >= clipEnd)
            continue;
        // Corners counter-clockwise on the screen, so that the inside is where every edge is positive.
        if (snappedArea < 0)
            std::swap(s1, s2);
        const Edge snappedEdges[3] = { edgeOf(s1, s2), edgeOf(s2, s0), edgeOf(s0, s1) };
        // Each edge's upper end, in the order of the edges.
        const std::int64_t topY[3] = { std::min(s1.y, s2.y), std::min(s2.y, s0.y), std::min(s0.y, s1.y) };
        const Spans spans(snappedEdges, topY, rowFirst, rowEnd);
        const int anchorColumn = static_cast<int>(left >> subpixelBits);
        const int anchorRow = static_cast<int>(top >> subpixelBits);
        const double width = static_cast<double>(right - left) / subpixels;
        const double height = static_cast<double>(bottom - top) / subpixels;

        // Texture coordinates as affine functions of the pixel, from the differences along
        // two sides (Cramer's rule on the 2 x 2 system they give).
        const QPointF t0 = mesh.texCoords[i0], t1 = mesh.texCoords[i1], t2 = mesh.texCoords[i2];
        const double inv = 1.0 / area;
        const double x1 = p1.x() - p0.x(), y1 = p1.y() - p0.y();
        const double x2 = p2.x() - p0.x(), y2 = p2.y() - p0.y();
        const double u1 = t1.x() - t0.x(), u2 = t2.x() - t0.x();
        const double v1 = t1.y() - t0.y(), v2 = t2.y() - t0.y();
        const double ua = (u1 * y2 - u2 * y1) * inv;
        const double ub = (u2 * x1 - u1 * x2) * inv;
        const double va = (v1 * y2 - v2 * y1) * inv;
        const double vb = (v2 * x1 - v1 * x2) * inv;
        TexelSteps steps { .anchorX = anchorColumn, .anchorY = anchorRow };
        const double anchorX = steps.anchorX + 0.5;
        const double anchorY = steps.anchorY + 0.5;
        steps.u = toFixed(t0.x() + ua * (anchorX - p0.x()) + ub * (anchorY - p0.y()) - half);
        steps.v = toFixed(t0.y() + va * (anchorX - p0.x()) + vb * (anchorY - p0.y()) - half);
        // Steeper steps only reach past the texture's edges, where samples clamp anyway;
        // bounding them keeps the sums within 64 bits.
        steps.du = toFixed(std::clamp(ua, -steepestTexels, steepestTexels));
        steps.dv = toFixed(std::clamp(va, -steepestTexels, steepestTexels));
        steps.duRow = toFixed(std::clamp(ub, -steepestTexels, steepestTexels));
        steps.dvRow = toFixed(std::clamp(vb, -steepestTexels, steepestTexels));

        if (!bilinear) {
            fillRows(bits, stride, spans, steps, rowFirst, rowEnd, clipLeft, clipEnd, nearest);
            continue;
        }
        // Each truncated step is off by under one unit, and no pixel lies more columns and
        // rows from the anchor than the triangle is wide and high. A pixel of the snapped
        // triangle may lie outside the true one by the snapping, under a 256th of a pixel,
        // which samples off by as many 256ths of the texels per pixel.
        const double texelsPerPixel = std::abs(ua) + std::abs(ub) + std::abs(va) + std::abs(vb);
        const double slack = (4 + width + height) / 65536 + (texelsPerPixel + 1) / subpixels;
        const double cornerU[3] = { t0.x() - half, t1.x() - half, t2.x() - half };
        const double cornerV[3] = { t0.y() - half, t1.y() - half, t2.y() - half };
        const bool steep = !(std::max({ std::abs(ua), std::abs(ub), std::abs(va), std::abs(vb) }) < steepestTexels);
        if (steep || !samplesInside(cornerU, cornerV, slack, tex))
            fillRows(bits, stride, spans, steps, rowFirst, rowEnd, clipLeft, clipEnd, clamped);
        else if (alpha == 255)
            fillRows(bits, stride, spans, steps, rowFirst, rowEnd, clipLeft, clipEnd, inside);
        else
            fillRows(bits, stride, spans, steps, rowFirst, rowEnd, clipLeft, clipEnd, insideFaded);
    }
}

}
