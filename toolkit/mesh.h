#pragma once

#include <QPointF>

#include <cstdint>
#include <vector>

// A triangle mesh with texture coordinates: every three indices make one triangle.
// Owners keep one and refill it, so its buffers are reused from frame to frame.
namespace pemmo {

struct Mesh {
    std::vector<QPointF> positions; // canvas coordinates
    std::vector<QPointF> texCoords; // texture pixels, one per position
    std::vector<std::uint32_t> indices;

    void clear()
    {
        positions.clear();
        texCoords.clear();
        indices.clear();
    }

    // Fills the mesh with a grid of `cells` x `cells` cells: `place(j, k)` gives the canvas
    // point of grid row j and column k (0..cells) and `texture(j, k)` its texture point.
    template<typename Place, typename Texture>
    void setGrid(int cells, Place place, Texture texture)
    {
        clear();
        if (cells <= 0)
            return;
        const int side = cells + 1;
        positions.reserve(static_cast<std::size_t>(side * side));
        texCoords.reserve(static_cast<std::size_t>(side * side));
        indices.reserve(static_cast<std::size_t>(cells * cells * 6));
        for (int j = 0; j <= cells; ++j)
            for (int k = 0; k <= cells; ++k) {
                positions.push_back(place(j, k));
                texCoords.push_back(texture(j, k));
            }
        for (int j = 0; j < cells; ++j)
            for (int k = 0; k < cells; ++k) {
                const auto v = static_cast<std::uint32_t>(side * j + k);
                const auto s = static_cast<std::uint32_t>(side);
                indices.insert(indices.end(), { v, v + 1, v + s, v + 1, v + s + 1, v + s });
            }
    }
};

}
