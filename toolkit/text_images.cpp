/*
 * Draws short texts, emoji included, into images and keeps the recent ones for reuse. A request is
 * rounded to a size bucket and looked up by text and bucket; on a miss the text is split into runs
 * of emoji and plain text, measured, and painted run by run with the matching font. The cache is a
 * list ordered by last use, and the emoji font family is looked up once.
 */
#include "toolkit/text_images.h"

#include <QFont>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QRawFont>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <bit>
#include <cmath>

namespace pemmo {

namespace {

// Marks that only pick how the character before them shows, or join it to the next.
constexpr char32_t textStyle = 0xFE0E;
constexpr char32_t emojiStyle = 0xFE0F;
constexpr char32_t keycap = 0x20E3;

}

std::vector<TextRun> emojiRuns(const QString& text, const QRawFont& emoji)
{
    std::vector<TextRun> runs;
    // Without a usable emoji font the whole text is a single plain run.
    if (!emoji.isValid())
        return { TextRun { 0, text.size(), false } };
    QTextBoundaryFinder clusters(QTextBoundaryFinder::Grapheme, text);
    qsizetype from = 0;
    for (qsizetype end = clusters.toNextBoundary(); end != -1; end = clusters.toNextBoundary()) {
        const QList<uint> points = text.mid(from, end - from).toUcs4();
        // A plain "1" starts below 0x80 and asks for nothing, so it stays text; "1" followed by
        // U+FE0F and U+20E3 asks to be an emoji.
        const bool asked = points.contains(emojiStyle) || points.contains(keycap);
        // A digit, a hash or a space is in the emoji font for its keycaps only: a cluster of
        // plain text is an emoji where it asks to be one.
        bool isEmoji = !points.isEmpty() && !points.contains(textStyle) && (points.front() >= 0x80 || asked);
        // One unsupported code point turns the whole cluster into text. The style mark is exempt,
        // since it has no picture of its own to find.
        for (const uint point : points)
            isEmoji = isEmoji && (point == emojiStyle || emoji.supportsCharacter(point));
        // Neighbouring clusters of one kind merge, so runs alternate and cover the text without
        // gaps. Offsets count UTF-16 units, as QString does.
        if (!runs.empty() && runs.back().isEmoji == isEmoji)
            runs.back().length += end - from;
        else
            runs.push_back(TextRun { from, end - from, isEmoji });
        from = end;
    }
    return runs;
}

int TextImages::bucketOf(double pixels)
{
    // Infinities and NaN take the smallest size, because clamping would let NaN through to the
    // integer conversion.
    const double wanted = std::isfinite(pixels) ? std::clamp(pixels, double(minPixels), double(maxPixels)) : minPixels;
    // Rounds up to a power of two, so that nearby sizes share an image: within the limits, 20.3
    // becomes 21 and then 32.
    return static_cast<int>(std::bit_ceil(static_cast<unsigned>(std::ceil(wanted))));
}

const QImage& TextImages::image(std::string_view text, double pixels)
{
    const int bucket = bucketOf(pixels);
    const auto found = std::find_if(m_entries.begin(), m_entries.end(),
        [&](const Entry& e) { return e.pixels == bucket && e.text == text; });
    if (found != m_entries.end()) {
        // The entry moves to the front without copying its image, which leaves the least recently
        // used one at the back to be dropped first. The returned reference holds only until its
        // entry is dropped by a later call.
        m_entries.splice(m_entries.begin(), m_entries, found);
        return m_entries.front().image;
    }
    if (m_entries.size() >= capacity)
        m_entries.pop_back();
    const QString qtext = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    m_entries.push_front(Entry { std::string(text), bucket, draw(qtext, bucket) });
    return m_entries.front().image;
}

const std::optional<QString>& TextImages::emojiFamily()
{
    if (!m_emojiFamily) {
        // Fontconfig's "emoji" family is the system's own choice among its emoji fonts, the
        // colour ones first; it stands for the text font where there is none.
        const QString family = QFontInfo(QFont(QStringLiteral("emoji"))).family();
        // The outer optional says whether the lookup was made, the inner one whether there is an
        // emoji family, so a negative answer is remembered too.
        m_emojiFamily = family != QFontInfo(QFont()).family() ? std::optional(family) : std::nullopt;
    }
    return *m_emojiFamily;
}

QImage TextImages::draw(const QString& text, int pixels)
{
    QFont font;
    font.setPixelSize(pixels);
    std::vector<TextRun> runs { TextRun { 0, text.size(), false } };
    QFont emoji;
    if (const std::optional<QString>& family = emojiFamily()) {
        emoji = QFont(*family);
        emoji.setPixelSize(pixels);
        runs = emojiRuns(text, QRawFont::fromFont(emoji));
    }
    const QFontMetricsF textMetrics(font);
    const QFontMetricsF emojiMetrics(emoji);
    double advance = 0;
    // Starting from the text font keeps a line of emoji alone at least as tall as text. With
    // ascents of 15 and 18 and descents of 4 and 5, the image is 23 high and its baseline lies at
    // 18.
    double ascent = textMetrics.ascent();
    double descent = textMetrics.descent();
    for (const TextRun& run : runs) {
        const QFontMetricsF& metrics = run.isEmoji ? emojiMetrics : textMetrics;
        advance += metrics.horizontalAdvance(text.mid(run.from, run.length));
        ascent = std::max(ascent, metrics.ascent());
        descent = std::max(descent, metrics.descent());
    }
    // An empty text has no advance, and an image of zero width would be null and could not be
    // painted on.
    const int width = std::max(1, static_cast<int>(std::ceil(advance)));
    const int height = std::max(1, static_cast<int>(std::ceil(ascent + descent)));
    // Drawn premultiplied, the format the canvas composites without converting.
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(Qt::black);
    double x = 0;
    for (const TextRun& run : runs) {
        const QString part = text.mid(run.from, run.length);
        painter.setFont(run.isEmoji ? emoji : font);
        painter.drawText(QPointF(x, ascent), part);
        // Advances by the same metrics as the measuring loop, so the runs end within the width
        // computed there.
        x += (run.isEmoji ? emojiMetrics : textMetrics).horizontalAdvance(part);
    }
    return image;
}

}
