/*
 * Checks that a tile's picture follows its settings. Each case changes one thing, compares a grab
 * of the tile with the first one, then undoes the change and expects the first picture back
 * exactly, so a kept drawing that is not renewed fails on one side or the other.
 */
#include "pet/ui/tile.h"

#include <QImage>
#include <gtest/gtest.h>

#include <functional>

namespace pemmo {
namespace {

QImage shot(Tile& tile)
{
    // One fixed format for all shots, so that comparing two images compares their pixels.
    return tile.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A tile keeps its drawing between repaints: every change of what it shows must show.
TEST(Tile, EveryChangeShowsAndUndoingItDrawsTheTileAsBefore)
{
    Tile tile(QStringLiteral("🍪"), QStringLiteral("Feed"));
    tile.resize(tile.sizeHint());
    const QImage plain = shot(tile);
    EXPECT_EQ(shot(tile), plain);

    struct Case {
        const char* name;
        std::function<void(Tile&)> change;
        std::function<void(Tile&)> undo;
    };
    // The undo values have to equal what a new tile starts with, such as 0.42 and 11, because the
    // plain shot is taken before any setter is called. Each case also relies on the one before
    // having been undone.
    const Case cases[] = {
        { "marked", [](Tile& t) { t.setMarked(true); }, [](Tile& t) { t.setMarked(false); } },
        { "dimmed", [](Tile& t) { t.setDim(0.3); }, [](Tile& t) { t.setDim(1.0); } },
        { "glyph share", [](Tile& t) { t.setGlyphShare(0.25); }, [](Tile& t) { t.setGlyphShare(0.42); } },
        { "caption size", [](Tile& t) { t.setCaptionPixels(16); }, [](Tile& t) { t.setCaptionPixels(11); } },
        { "size", [](Tile& t) { t.resize(t.sizeHint() + QSize(20, 20)); }, [](Tile& t) { t.resize(t.sizeHint()); } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(tile);
        EXPECT_NE(shot(tile), plain);
        c.undo(tile);
        EXPECT_EQ(shot(tile), plain);
    }
}

}
}
