#include "toolkit/text_images.h"

#include <QFont>
#include <QFontInfo>
#include <QRawFont>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pemmo {
namespace {

// The system's emoji font, where it has one besides the text font.
QRawFont emojiFont()
{
    const QFont emoji(QStringLiteral("emoji"));
    if (QFontInfo(emoji).family() == QFontInfo(QFont()).family())
        return {};
    return QRawFont::fromFont(emoji);
}

TEST(TextImages, EmojiAreCutFromTheTextAroundThem)
{
    const QRawFont emoji = emojiFont();
    if (!emoji.isValid())
        GTEST_SKIP() << "no emoji font is installed (tools/install-deps installs one)";
    struct Case {
        const char* text;
        std::vector<TextRun> runs;
    };
    const Case cases[] = {
        { "😊", { { 0, 2, true } } },
        { "Hi 😊!", { { 0, 3, false }, { 3, 2, true }, { 5, 1, false } } },
        // The cloud, which the text font has a plain glyph for, unless asked to be text.
        { "🌈 ☁", { { 0, 2, true }, { 2, 1, false }, { 3, 1, true } } },
        { "☁\uFE0E", { { 0, 2, false } } },
        { "7 1\uFE0F\u20E3", { { 0, 2, false }, { 2, 3, true } } },
        { "café ❤️", { { 0, 5, false }, { 5, 2, true } } },
        { "", {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(emojiRuns(QString::fromUtf8(c.text), emoji), c.runs) << c.text;
    EXPECT_EQ(emojiRuns(QStringLiteral("☁"), QRawFont()), (std::vector<TextRun> { { 0, 1, false } }));
}

// The share of a picture's inked pixels (at least half opaque) that are light, as the
// colour glyphs of a face or a cloud are and the plain black glyphs of a text font never.
double lightShare(const QImage& picture, int fromX, int toX)
{
    int inked = 0;
    int light = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = fromX; x < toX; ++x) {
            const QRgb pixel = qUnpremultiply(picture.pixel(x, y));
            if (qAlpha(pixel) < 128)
                continue;
            ++inked;
            light += qGray(pixel) > 100 ? 1 : 0;
        }
    }
    return inked == 0 ? 0.0 : static_cast<double>(light) / inked;
}

// Emoji the text font also has a plain glyph for come out in colour, as those it lacks do:
// a smile, a laugh, and the cloud of a dream, where they were black line drawings.
TEST(TextImages, EmojiComeInColourWhereTheTextFontHasThemToo)
{
    if (!emojiFont().isValid())
        GTEST_SKIP() << "no emoji font is installed (tools/install-deps installs one)";
    TextImages glyphs;
    for (const char* emoji : { "😊", "😆", "☁", "👀" }) {
        const QImage& picture = glyphs.image(emoji, 64);
        EXPECT_GT(lightShare(picture, 0, picture.width()), 0.3) << emoji;
    }
    // The dream's rainbow and cloud, the cloud on the right.
    const QImage& dream = glyphs.image("🌈 ☁", 64);
    EXPECT_GT(lightShare(dream, dream.width() * 2 / 3, dream.width()), 0.3);
    // Text stays in its ink.
    const QImage& words = glyphs.image("Hello", 64);
    EXPECT_LT(lightShare(words, 0, words.width()), 0.05);
}

}
}
