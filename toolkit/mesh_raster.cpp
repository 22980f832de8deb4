#include "toolkit/mesh_raster.h"

#include <QImage>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace pemmo {

namespace {

// One edge as a*x + b*y + c, positive on the inside. Ties (a pixel centre on the edge)
// go to the side where a > 0, or b > 0 for a horizontal edge: the neighbouring triangle
// sees the same edge with every coefficient negated exactly, so it gets the other answer.
struct Edge {
    double a = 0, b = 0, c = 0;
    bool inclusive() const { return a > 0 || (a == 0 && b > 0); }
};

Edge edgeOf(QPointF p, QPointF q, bool flip)
{
    Edge e { p.y() - q.y(), q.x() - p.x(), p.x() * q.y() - q.x() * p.y() };
    if (flip)
        e = { -e.a, -e.b, -e.c };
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

class Texture {
public:
    explicit Texture(const QImage& image)
        : m_bits(reinterpret_cast<const std::uint32_t*>(image.constBits()))
        , m_stride(static_cast<int>(image.bytesPerLine() / 4))
        , m_width(image.width())
        , m_height(image.height())
    {
    }

    // (u, v) in texture pixels; pixel centres at half steps; beyond the edges the edge pixels repeat.
    std::uint32_t nearest(double u, double v) const
    {
        const int x = std::clamp(static_cast<int>(std::floor(u)), 0, m_width - 1);
        const int y = std::clamp(static_cast<int>(std::floor(v)), 0, m_height - 1);
        return m_bits[y * m_stride + x];
    }

    std::uint32_t bilinear(double u, double v) const
    {
        const double fu = std::clamp(u - 0.5, 0.0, m_width - 1.0);
        const double fv = std::clamp(v - 0.5, 0.0, m_height - 1.0);
        const int x0 = static_cast<int>(fu);
        const int y0 = static_cast<int>(fv);
        const int x1 = std::min(x0 + 1, m_width - 1);
        const int y1 = std::min(y0 + 1, m_height - 1);
        const auto wx = static_cast<std::uint32_t>((fu - x0) * 256.0);
        const auto wy = static_cast<std::uint32_t>((fv - y0) * 256.0);
        const std::uint32_t* row0 = m_bits + y0 * m_stride;
        const std::uint32_t* row1 = m_bits + y1 * m_stride;
        return mix(mix(row0[x0], row0[x1], wx), mix(row1[x0], row1[x1], wx), wy);
    }

    bool isEmpty() const { return m_width <= 0 || m_height <= 0; }

private:
    const std::uint32_t* m_bits;
    int m_stride;
    int m_width;
    int m_height;
};

// The range of pixel columns [lo, hi) in row y (centre y + 0.5) on the inside of one edge.
void narrow(const Edge& e, double yc, int& lo, int& hi)
{
    const double rest = e.b * yc + e.c;
    if (e.a == 0) {
        if (rest < 0 || (rest == 0 && !e.inclusive()))
            hi = lo;
        return;
    }
    const double t = -rest / e.a - 0.5; // the column index where the centre meets the edge
    if (!std::isfinite(t)) {
        hi = lo;
        return;
    }
    if (e.a > 0)
        lo = std::max(lo, static_cast<int>(std::clamp(std::ceil(t), -1e9, 1e9)));
    else
        hi = std::min(hi, static_cast<int>(std::clamp(std::ceil(t), -1e9, 1e9)));
}

}

void rasterMesh(QImage& target, const QTransform& toTarget, const Mesh& mesh, const QImage& texture,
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
    const int stride = static_cast<int>(target.bytesPerLine() / 4);
    auto* const bits = reinterpret_cast<std::uint32_t*>(target.bits());

    for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        const std::uint32_t i0 = mesh.indices[i], i1 = mesh.indices[i + 1], i2 = mesh.indices[i + 2];
        if (i0 >= vertexCount || i1 >= vertexCount || i2 >= vertexCount)
            continue;
        const QPointF p0 = toTarget.map(mesh.positions[i0]);
        const QPointF p1 = toTarget.map(mesh.positions[i1]);
        const QPointF p2 = toTarget.map(mesh.positions[i2]);
        const double area = (p1.x() - p0.x()) * (p2.y() - p0.y()) - (p2.x() - p0.x()) * (p1.y() - p0.y());
        if (!(std::abs(area) > 1e-12) || !std::isfinite(area))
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

        const double minY = std::min({ p0.y(), p1.y(), p2.y() });
        const double maxY = std::max({ p0.y(), p1.y(), p2.y() });
        const int rowFirst = std::max(clip.top(), static_cast<int>(std::floor(std::max(minY, -1e9))));
        const int rowEnd = std::min(clip.bottom() + 1, static_cast<int>(std::ceil(std::min(maxY, 1e9))));
        for (int y = rowFirst; y < rowEnd; ++y) {
            const double yc = y + 0.5;
            int lo = clip.left();
            int hi = clip.right() + 1;
            for (const Edge& e : edges)
                narrow(e, yc, lo, hi);
            if (lo >= hi)
                continue;
            std::uint32_t* out = bits + y * stride;
            double u = ua * (lo + 0.5) + ub * yc + uc;
            double v = va * (lo + 0.5) + vb * yc + vc;
            for (int x = lo; x < hi; ++x, u += ua, v += va) {
                std::uint32_t src = params.sampling == Sampling::bilinear ? tex.bilinear(u, v) : tex.nearest(u, v);
                if (alpha < 255)
                    src = scaled(src, fade);
                out[x] = sourceOver(out[x], src);
            }
        }
    }
}

}
