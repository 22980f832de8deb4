#include "pet/desk/painting/desk_scene.h"
#include "pet/rig/eye_scene.h"
#include "pet/settings/eye_config.h"
#include "pet/style/eye_style.h"
#include "tests/support/face_fixture.h"
#include "toolkit/canvas.h"
#include "toolkit/inked_bounds.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

// Twice the desk's standard size, for a figure in whole pixels.
constexpr int side = 150;

// The pet of one look as the desk draws it, with one stored setting at a value, as a
// restore or a sync may bring it: the size of what is drawn.
QSize drawnWith(EyeStyle style, std::string_view key, double value)
{
    ValueMap stored;
    if (!key.empty())
        stored.set(std::string(key), value);
    test::LiveFace face({ .seed = 3, .config = EyeConfig::fromPrefs(stored, test::faceStartMs).withStyle(style) });
    face.frames(2);
    // Room all round: the desk's window is as large as the pet reaches.
    static QImage image(3 * side, 3 * side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(side, side);
    Canvas canvas(painter);
    EyeScene::paint(canvas, QSizeF(side, side),
        { .config = face.model.config, .drive = face.model.drive(), .gazeLeft = face.model.gaze().pupilLeft(),
            .gazeRight = face.model.gaze().pupilRight(), .scale = DeskScene::faceScale, .showWish = false });
    canvas.end();
    painter.end();
    return inkedBounds(image, 32).value_or(QRect()).size();
}

// What the settings screens offer for the numbers that place and size the pet.
struct Offered {
    std::string_view key;
    double min = 0;
    double max = 0;
};

constexpr Offered offered[] = {
    { "eyeScale", 0.5, 2 },
    { "widgetEyeScale", 0.5, 2 },
    { "floatingEyeScale", 0.5, 2 },
    { "eyeSpacing", 0.75, 2 },
    { "widgetEyeSpacing", 0.75, 2 },
    { "floatingEyeSpacing", 0.75, 2 },
    { "offsetX", -0.5, 0.5 },
    { "offsetY", -0.5, 0.5 },
    { "widgetOffsetX", -0.5, 0.5 },
    { "widgetOffsetY", -0.5, 0.5 },
    { "irisScale", 0, 4 },
    { "pupilScale", 0, 4 },
    { "pupilTravel", 0, 4 },
    { "mouthSize", 0, 4 },
    { "gravityGain", 0, 4 },
};

// A stored number is read only within what the screens offer.
TEST(SettingSpans, AStoredNumberIsReadOnlyWithinWhatTheScreensOffer)
{
    for (const Offered& span : offered) {
        const double step = (span.max - span.min) / 100;
        EXPECT_TRUE(EyeConfig::isInRange(span.key, span.min)) << span.key;
        EXPECT_TRUE(EyeConfig::isInRange(span.key, span.max)) << span.key;
        EXPECT_FALSE(EyeConfig::isInRange(span.key, span.min - step)) << span.key;
        EXPECT_FALSE(EyeConfig::isInRange(span.key, span.max + step)) << span.key;
    }
}

// No stored setting within its span hides the pet: at either end of every span, each
// look still draws a pet of at least a third of its usual size each way, not a speck or
// a lone eye.
TEST(SettingSpans, EverySettingAtEitherEndStillDrawsAPetToSee)
{
    for (const EyeStyle style : visibleStyles()) {
        const QSize usual = drawnWith(style, {}, 0);
        for (const Offered& span : offered) {
            for (const double value : { span.min, span.max }) {
                const QSize drawn = drawnWith(style, span.key, value);
                EXPECT_GE(drawn.width() * 3, usual.width()) << styleId(style) << " " << span.key << " " << value;
                EXPECT_GE(drawn.height() * 3, usual.height()) << styleId(style) << " " << span.key << " " << value;
            }
        }
    }
}

}
}
