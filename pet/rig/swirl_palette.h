#pragma once

#include "pet/rig/small_cache.h"
#include "toolkit/argb.h"

#include <array>
#include <utility>

namespace pemmo {

// The colours and widths of the swirl iris's strokes, made from the iris and highlight
// colours through HSL turns, which are too costly to redo every frame.
struct SwirlPalette {
    static constexpr int strokeCount = 320;

    std::array<Argb, strokeCount> colours {};
    // In iris radii.
    std::array<double, strokeCount> widths {};

    bool operator==(const SwirlPalette&) const = default;

    [[nodiscard]] static SwirlPalette of(Argb iris, Argb highlight);
};

// Palettes kept by their colours: several faces with different colours drawn in one frame
// each keep theirs, and none is rebuilt while its colours stay.
class SwirlPalettes {
public:
    [[nodiscard]] const SwirlPalette& forColours(Argb iris, Argb highlight)
    {
        return m_cache.get({ iris, highlight }, [&] { return SwirlPalette::of(iris, highlight); });
    }
    [[nodiscard]] std::int64_t builds() const { return m_cache.builds(); }

private:
    SmallCache<std::pair<Argb, Argb>, SwirlPalette, 4> m_cache;
};

}
