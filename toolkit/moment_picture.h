#pragma once

#include "toolkit/canvas.h"
#include "toolkit/pixel_box_filter.h"

#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRect>
#include <QRectF>

#include <array>
#include <cstdint>
#include <optional>

namespace pemmo {

// A drawing that changes with time by itself and looks alike wherever it lies and however it
// turns or scales (a swirl of many strokes, stars drifting in an eye), kept as a picture for
// each moment it shows: drawn once about its own unit, finer than it shows and averaged over
// each shown pixel, and laid by the canvas's transform from then on, so that every frame and
// every eye of that moment lays one picture rather than drawing its strokes again. A moment
// lasts while no point of the drawing moves a quarter of a shown pixel. Keeps the pictures of
// the last few moments, looks and finenesses laid (two eyes of one face lay one each).
class MomentPicture {
public:
    // A caller's clock: its seconds, and the steps it comes in (none, zero: it runs on).
    struct Clock {
        double time = 0;
        double stepS = 0;
    };
    // A clock that runs on keeps no picture that would last less than this: a caller
    // drawing at the display's rate would draw one anew at nearly every frame.
    static constexpr double shortestMomentS = 1.0 / 15;
    // Nor one with a side of more pixels than this.
    static constexpr int largestSidePx = 512;
    // The pictures kept, the least recently laid given up first.
    static constexpr std::size_t keptPictures = 4;

    // Lays what `draw(canvas, moment)` draws of a thing `unit` canvas units large about
    // `origin`, at the clock's time, from its picture, drawn first where the moment, the look
    // or the fineness changed. `draw` draws it about the origin with a unit of 1, within
    // `bounds` (units); no point of it moves more than `unitsPerS` units a second; `look`
    // keys all else it depends on. False, laying nothing, where no picture is kept (see
    // `shortestMomentS` and `largestSidePx`) or it does not show.
    template<typename Draw>
    bool lay(Canvas& canvas, QPointF origin, double unit, const QRectF& bounds, Clock clock, double unitsPerS,
        std::uint64_t look, Draw&& draw)
    {
        const std::optional<Key> key = keyOf(canvas, unit, bounds, clock, unitsPerS, look);
        if (!key)
            return false;
        Kept* kept = find(*key);
        if (!kept) {
            kept = &begin(*key);
            draw(m_canvas, key->moment);
            finish(*kept);
        }
        layOn(canvas, *kept, origin, unit);
        return true;
    }

    // The steps a value of the drawing is kept in, units, for a thing `unit` canvas units
    // large on `canvas`: a quarter of a shown pixel.
    [[nodiscard]] static double stepOf(const Canvas& canvas, double unit);

    // Pictures drawn so far.
    [[nodiscard]] std::int64_t drawn() const { return m_drawn; }

private:
    struct Key {
        std::uint64_t look = 0;
        double moment = 0;
        // Picture pixels a unit, and where the bounds lie in units.
        double perUnit = 0;
        QRectF bounds;
        bool operator==(const Key&) const = default;
    };

    // A picture kept for its key, and where it lies, its own pixels from the drawing's
    // origin; the lay it was last laid at.
    struct Kept {
        std::optional<Key> key;
        QImage picture;
        QRect at;
        std::int64_t laidAt = 0;
    };

    [[nodiscard]] static std::optional<Key> keyOf(const Canvas& canvas, double unit, const QRectF& bounds, Clock clock,
        double unitsPerS, std::uint64_t look);
    [[nodiscard]] Kept* find(const Key& key);
    // The least recently laid picture made clear for `key`, `m_canvas` on it in the
    // drawing's units.
    Kept& begin(const Key& key);
    void finish(Kept& kept);
    void layOn(Canvas& canvas, Kept& kept, QPointF origin, double unit);

    std::array<Kept, keptPictures> m_kept;
    std::int64_t m_lays = 0;
    QPainter m_painter;
    Canvas m_canvas;
    PixelBoxFilter m_filter;
    std::int64_t m_drawn = 0;
};

}
