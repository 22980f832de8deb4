#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QRawFont;

namespace pemmo {

// A stretch of a text (UTF-16 units) drawn from one font.
struct TextRun {
    qsizetype from = 0;
    qsizetype length = 0;
    bool isEmoji = false;

    bool operator==(const TextRun&) const = default;
};

// The text cut into stretches of emoji, which `emoji` draws, and the rest, whole
// characters each. A character `emoji` has no glyph for, plain text (letters, and a digit
// unless it is a keycap's) and an emoji asked to show as text (U+FE0E) are the rest.
[[nodiscard]] std::vector<TextRun> emojiRuns(const QString& text, const QRawFont& emoji);

// Short texts (an emoji, a glyph line) drawn once into pictures and kept, so a frame only
// scales a picture instead of laying text out: text layout and colour glyphs are the
// costliest drawing there is. Pictures are made at the next power-of-two height at or
// above the one asked for (16 to 512 pixels) and the 64 most recently used are kept.
// Emoji are drawn from the system's emoji font (its colour one, where one is installed)
// even where the text font has a plain glyph of its own for them.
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

    [[nodiscard]] QImage draw(const QString& text, int pixels);
    // The font emoji are drawn from, found at the first drawing; none where the system
    // has no font for emoji besides the text font.
    [[nodiscard]] const std::optional<QString>& emojiFamily();

    std::list<Entry> m_entries; // most recently used first
    std::optional<std::optional<QString>> m_emojiFamily;
};

}
