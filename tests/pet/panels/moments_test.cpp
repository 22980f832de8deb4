#include "pet/panels/clip_maker.h"
#include "pet/panels/moments.h"

#include "tests/support/event_loop.h"
#include "toolkit/enum_names.h"

#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

TEST(Moments, FramesPerDurationHoldTheRestAroundTheGesture)
{
    struct Case {
        double durationS;
        std::size_t frames;
    };
    const Case cases[] {
        { 0.3, 18 }, // taken as 0.6 s: n = 9
        { 0.6, 18 },
        { 2.0, 39 }, // n = 30
        { 1.1, 26 }, // 16.5 rounds away from zero
        { 10.0, 69 }, // taken as 4 s: n = 60
        { std::nan(""), 18 },
    };
    for (const Case& c : cases) {
        const std::vector<double> fractions = moments::frameFractions(c.durationS);
        ASSERT_EQ(fractions.size(), c.frames) << c.durationS;
        const std::size_t n = c.frames - 9;
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_EQ(fractions[i], 0.0);
            EXPECT_EQ(fractions[c.frames - 1 - i], 0.0);
        }
        EXPECT_EQ(fractions[4], 0.0);
        EXPECT_EQ(fractions[4 + n], 1.0);
        EXPECT_DOUBLE_EQ(fractions[5], 1.0 / n);
    }
}

TEST(Moments, ClipNamesFollowEverySettingTheGestureAndTheVersion)
{
    const QRegularExpression pattern("^[0-9a-f]{8}_[0-9a-f]{20}$");
    const EyeConfig config;
    const std::string key = moments::gifKey("1.2.0+7", config, EyeGesture::wave);
    EXPECT_TRUE(pattern.match(QString::fromStdString(key)).hasMatch()) << key;
    EXPECT_EQ(moments::gifKey("1.2.0+7", EyeConfig {}, EyeGesture::wave), key);

    EyeConfig changed = config;
    changed.floatingEyeScale = 0.9; // drawn the same in a clip, yet a new name
    EXPECT_NE(moments::gifKey("1.2.0+7", changed, EyeGesture::wave), key);
    EXPECT_NE(moments::gifKey("1.2.0+7", config, EyeGesture::laugh), key);

    const std::string otherVersion = moments::gifKey("1.2.1+8", config, EyeGesture::wave);
    EXPECT_NE(moments::versionPart(otherVersion), moments::versionPart(key));
    EXPECT_EQ(otherVersion.substr(9), key.substr(9));
    EXPECT_EQ(moments::versionPart(key), moments::versionPart(moments::gifKey("1.2.0+7", changed, EyeGesture::party)));
}

TEST(Moments, ClipsAreDrawnAtTheFloatingDefaults)
{
    EyeConfig config;
    config.floatingEyeScale = 1.4;
    config.floatingEyeSpacing = 0.3;
    config.irisColor = 0xFF00FF00;
    const EyeConfig drawn = moments::asDrawn(config);
    EXPECT_EQ(drawn.floatingEyeScale, 0.62);
    EXPECT_EQ(drawn.floatingEyeSpacing, 1.25);
    EXPECT_EQ(drawn.irisColor, config.irisColor);
}

// The row keeps its places: a clip shared stays where it was, so the same place picks the
// same clip next time; one shared from beyond the row takes the place of the last that
// was never shared, in its own place in the list.
TEST(Moments, TheFirstRowKeepsItsPlacesWhateverIsShared)
{
    const std::vector<Clip> offered(moments::clips.begin(), moments::clips.begin() + 12);
    const auto labels = [](const std::vector<Clip>& row) {
        std::vector<std::string_view> out;
        for (const Clip& clip : row)
            out.push_back(clip.label);
        return out;
    };
    struct Case {
        std::map<std::string, int> counts;
        std::vector<std::string_view> row;
        EyeGesture first;
    };
    const Case cases[] = {
        { {}, { "Happy", "Love", "Laugh", "Wave", "Party", "Starry", "Sleepy", "Grumpy" }, EyeGesture::happy },
        { { { "laugh", 2 }, { "wave", 5 }, { "snore", 9 } },
            { "Happy", "Love", "Laugh", "Wave", "Party", "Starry", "Sleepy", "Grumpy" }, EyeGesture::wave },
        { { { "sneeze", 1 }, { "laugh", 1 } }, { "Happy", "Love", "Laugh", "Wave", "Party", "Starry", "Sleepy", "Sneeze" },
            EyeGesture::laugh },
    };
    for (const Case& c : cases) {
        const std::vector<Clip> row = moments::mainRow(offered, c.counts);
        EXPECT_EQ(labels(row), c.row);
        EXPECT_EQ(moments::mostShared(row, c.counts), c.first);
    }

    const std::vector<Clip> few(moments::clips.begin(), moments::clips.begin() + 3);
    EXPECT_EQ(moments::mainRow(few, {}).size(), 3u);
    EXPECT_EQ(moments::mostShared({}, {}), std::nullopt);
}

// A cell with `drawn` opaque pixels of a colour from the start.
moments::Cell cellOf(int drawn, std::uint8_t red)
{
    moments::Cell cell(moments::cellSide * moments::cellSide * 4, 0);
    for (int i = 0; i < drawn; ++i) {
        cell[i * 4] = red;
        cell[i * 4 + 3] = 255;
    }
    return cell;
}

TEST(Moments, CellsAreMeasuredByTheirDrawnPixels)
{
    const moments::Cell base = cellOf(400, 100);
    EXPECT_EQ(moments::area(base), 400);
    EXPECT_EQ(moments::area(cellOf(0, 0)), 1);
    // 100 pixels differ by 200 in red; a difference under 24 counts nothing.
    moments::Cell other = base;
    for (int i = 0; i < 100; ++i)
        other[i * 4] = 255 - 55;
    EXPECT_NEAR(moments::difference(base, other, 400), 100.0 * 100 / (400 * 255.0), 1e-9);
    moments::Cell faint = base;
    faint[0] = 100 + 23;
    EXPECT_EQ(moments::difference(base, faint, 400), 0.0);
}

TEST(Moments, DistinctGesturesAreChosenInListOrderAndTopUpToThree)
{
    const int area = 1000;
    const auto score = [](int index, double value, moments::Cell cell) {
        return moments::GestureScore { .index = index, .score = value, .fraction = 0.5, .cell = std::move(cell) };
    };
    // No gesture moves enough: the three highest scores, highest first.
    {
        const std::vector<moments::GestureScore> scores {
            score(0, 0.001, cellOf(10, 10)), score(1, 0.010, cellOf(10, 10)), score(2, 0.005, cellOf(10, 10)),
            score(3, 0.012, cellOf(10, 10)), score(4, 0.0, cellOf(10, 10)),
        };
        EXPECT_EQ(moments::distinct(scores, area, 43), (std::vector<int> { 3, 1, 2 }));
    }
    // Two that look alike: the second is skipped; a third that differs is kept.
    {
        const std::vector<moments::GestureScore> scores {
            score(0, 0.2, cellOf(500, 200)), score(1, 0.2, cellOf(500, 201)), score(2, 0.3, cellOf(900, 30)),
            score(3, 0.1, cellOf(100, 250)),
        };
        EXPECT_EQ(moments::distinct(scores, area, 43), (std::vector<int> { 0, 2, 3 }));
        EXPECT_EQ(moments::distinct(scores, area, 2), (std::vector<int> { 0, 2, 1 }));
    }
}

TEST(Moments, TheFitCentresTheDrawnBoxInTheCell)
{
    QImage rest(moments::cellSide, moments::cellSide, QImage::Format_ARGB32_Premultiplied);
    rest.fill(Qt::transparent);
    QPainter(&rest).fillRect(QRect(10, 20, 40, 20), Qt::red); // x 10..49, y 20..39
    const Fit fit = moments::fitOf(rest);
    EXPECT_NEAR(fit.scale, 74.88 / 40, 1e-9);
    EXPECT_NEAR(fit.offset.x(), 48 - 30 * fit.scale, 1e-9);
    EXPECT_NEAR(fit.offset.y(), 48 - 30 * fit.scale, 1e-9);

    rest.fill(Qt::transparent);
    EXPECT_EQ(moments::fitOf(rest), Fit {});
}

TEST(Moments, AClipFrameIsTheFaceOnItsBackgroundWithTheMark)
{
    const EyeConfig config;
    QImage scratch;
    const QByteArray bytes = moments::clipFrame(config, EyeGesture::wave, 0.5, moments::clipFit(config, EyeGesture::wave), scratch);
    ASSERT_EQ(bytes.size(), 360 * 360 * 4);
    const QImage frame(reinterpret_cast<const uchar*>(bytes.constData()), 360, 360, QImage::Format_RGBA8888);
    const QColor background = QColor::fromRgba(static_cast<QRgb>(config.backgroundColor));
    EXPECT_EQ(frame.pixelColor(2, 2).rgb(), background.rgb());
    EXPECT_EQ(frame.pixelColor(2, 2).alpha(), 255);
    // The face in the middle differs from the background.
    int face = 0;
    for (int y = 130; y < 230; ++y)
        for (int x = 130; x < 230; ++x)
            face += frame.pixelColor(x, y).rgb() != background.rgb() ? 1 : 0;
    EXPECT_GT(face, 1000);
    // The mark: light pixels in the bottom right corner only.
    const auto light = [&](QRect box) {
        int n = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                n += frame.pixelColor(x, y).lightness() > 120 ? 1 : 0;
        return n;
    };
    EXPECT_GT(light(QRect(270, 325, 80, 26)), 20);
    EXPECT_EQ(light(QRect(0, 325, 80, 26)), 0);
}


// A pet larger than the frame (a plated dino's plates and tail reach past it) is made
// smaller to fit, in every frame; a pet that fits stays as it was drawn before.
TEST(Moments, AClipHoldsThePetsWholeDrawnExtent)
{
    // Pixels on the frame's edge that are not the background, the mark's corner left out.
    const auto edgePixels = [](const QImage& frame, QRgb background) {
        int n = 0;
        for (int i = 0; i < moments::clipSide; ++i) {
            for (const QPoint at : { QPoint(i, 0), QPoint(i, moments::clipSide - 1), QPoint(0, i), QPoint(moments::clipSide - 1, i) }) {
                const bool inMark = at.x() > 250 && at.y() > 300;
                n += !inMark && frame.pixel(at) != background ? 1 : 0;
            }
        }
        return n;
    };
    for (const EyeStyle style : { EyeStyle::dino2, EyeStyle::dino3, EyeStyle::dino4, EyeStyle::marmalade4, EyeStyle::mochi }) {
        SCOPED_TRACE(std::string(styleId(style)));
        EyeConfig config;
        config.style = style;
        bool warmed = false;
        moments::warmTextures(style, [&] { warmed = true; });
        ASSERT_TRUE(test::waitUntil([&] { return warmed; }));
        const Fit fit = moments::clipFit(config, EyeGesture::wave);
        const QRgb background = QColor::fromRgba(static_cast<QRgb>(config.backgroundColor)).rgb();
        QImage scratch;
        for (const double fraction : { 0.0, 0.5, 1.0 }) {
            const QByteArray bytes = moments::clipFrame(config, EyeGesture::wave, fraction, fit, scratch);
            const QImage frame = QImage(reinterpret_cast<const uchar*>(bytes.constData()), 360, 360, QImage::Format_RGBA8888)
                                     .convertToFormat(QImage::Format_RGB32);
            EXPECT_EQ(edgePixels(frame, background), 0) << fraction;
        }
        if (style == EyeStyle::mochi)
            EXPECT_EQ(fit, Fit {}) << "a pet that fits is drawn as before";
        else
            EXPECT_LT(fit.scale, 1.0);
    }
}
}
}
