#pragma once

#include "toolkit/mesh.h"

#include <QRect>

#include <cstdint>
#include <vector>

class QImage;
class QTransform;

// Draws textured triangles straight into a premultiplied ARGB32 image: each triangle maps
// its texture affinely, samples it with clamp-to-edge (bilinear or nearest) and blends
// source-over. Edges are not anti-aliased; pixels whose centres lie on an edge shared by
// two triangles go to exactly one of them, so a mesh shows no seams and no double blending.
namespace pemmo {

enum class Sampling { nearest, bilinear };

// A position in 256ths of a target pixel.
struct SnappedPoint {
    std::int64_t x = 0;
    std::int64_t y = 0;
};

struct MeshRasterParams {
    QRect clip; // target pixels that may change
    int alpha = 255; // 0..255, fades the whole mesh
    Sampling sampling = Sampling::bilinear;
};

class MeshRaster {
public:
    // `toTarget` maps mesh positions into target pixels. `texture` must be premultiplied
    // ARGB32; indices that point past the positions or texture coordinates are skipped.
    void draw(QImage& target, const QTransform& toTarget, const Mesh& mesh, const QImage& texture,
        const MeshRasterParams& params);

private:
    // Positions in target pixels, and snapped, kept between calls.
    std::vector<QPointF> m_mapped;
    std::vector<SnappedPoint> m_snapped;
};

}
