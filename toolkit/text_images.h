#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <list>
#include <string>
#include <string_view>

namespace pemmo {

// Short texts (an emoji, a glyph line) drawn once into pictures and kept, so a frame only
// scales a picture instead of laying text out: text layout and colour glyphs are the
// costliest drawing there is. Pictures are made at the next power-of-two height at or
// above the one asked for (16 to 512 pixels) and the 64 most recently used are kept.
class TextImages {
public:
    static constexpr int minPixels = 16;
    static constexpr int maxPixels = 512;
    static constexpr std::size_t capacity = 64;

    // The text in black on transparent, its font's pixel size at least `pixels`. The
    // picture's height is the font's line height; its width the text's advance.
    [[nodiscard]] const QImage& image(std::string_view text, double pixels);
    // The font pixel size a picture was drawn at.
    [[nodiscard]] static int bucketOf(double pixels);

    [[nodiscard]] std::size_t size() const { return m_entries.size(); }

private:
    struct Entry {
        std::string text;
        int pixels = 0;
        QImage image;
    };

    static QImage draw(const QString& text, int pixels);

    std::list<Entry> m_entries; // most recently used first
};

}
