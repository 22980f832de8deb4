#include "pet/core/eye_drive.h"
#include "pet/core/eye_swap.h"
#include "pet/core/mouth_shape.h"
#include "pet/rig/eye_scene.h"
#include "pet/rig/eye_scene_params.h"
#include "pet/rig/part_reach.h"
#include "pet/rig/rig.h"
#include "pet/rig/rig_selection.h"
#include "pet/rig/textures.h"
#include "pet/settings/eye_config.h"
#include "pet/style/eye_style.h"
#include "pet/style/eye_style_specs.h"
#include "tests/pet/rig/pet_square.h"
#include "tests/pet/rig/style_pictures.h"
#include "tests/support/event_loop.h"
#include "toolkit/canvas.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

namespace pemmo {
namespace {

using namespace pet_square;

const QPointF restPupil(0.1, -0.05);
// The raster engine samples the body's pictures and meshes a little differently under a
// clip, as in every repaint of an area: by up to 10 levels of 255 on the painted bodies.
constexpr int clipTolerance = 12;

// Where two pictures differ, inside `within` or outside it, and by how much at most (0..255
// on a channel).
struct Difference {
    QRect where;
    int most = 0;
};

Difference differing(const QImage& a, const QImage& b, const QRect& area, bool inside)
{
    Difference found;
    for (int y = 0; y < a.height(); ++y) {
        const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            if (rowA[x] == rowB[x] || area.contains(x, y) != inside)
                continue;
            found.where |= QRect(x, y, 1, 1);
            for (const int shift : { 0, 8, 16, 24 })
                found.most = std::max(found.most, std::abs(int((rowA[x] >> shift) & 0xFF) - int((rowB[x] >> shift) & 0xFF)));
        }
    }
    return found;
}

// The pixels a picture shows anything on.
QRect inkOf(const QImage& image)
{
    QRect found;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) != 0)
                found |= QRect(x, y, 1, 1);
        }
    }
    return found;
}

std::string text(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x"
        + std::to_string(r.height());
}

struct FaceChange {
    const char* name;
    std::function<void(Pose&)> apply;
    QPointF pupil = restPupil;
    // Whether it changes a motif, which the gate repaints whole: its picture is still
    // checked against the face's area.
    bool motif = false;
};

std::vector<FaceChange> faceChanges()
{
    std::vector<FaceChange> changes {
        { "blink", [](Pose& p) { p.set(Channel::eyeCloseLeft, 1), p.set(Channel::eyeCloseRight, 1); } },
        { "half wink", [](Pose& p) { p.set(Channel::eyeCloseLeft, 0.5); } },
        { "glance",
            [](Pose& p) { p.set(Channel::gazeX, 0.8), p.set(Channel::gazeY, -0.6), p.set(Channel::gazeWeight, 1); } },
        { "pupils", [](Pose&) {}, QPointF(-0.7, 0.5) },
        { "wide eyes",
            [](Pose& p) {
                for (const Channel c :
                    { Channel::eyeWidthLeft, Channel::eyeWidthRight, Channel::eyeHeightLeft, Channel::eyeHeightRight })
                    p.set(c, 1.3);
                p.set(Channel::pupilScale, 1.4);
                p.set(Channel::irisScale, 1.2);
            } },
        { "squashed", [](Pose& p) { p.set(Channel::eyeSquash, 0.6); } },
        { "squint", [](Pose& p) { p.set(Channel::eyeCaretLeft, 1), p.set(Channel::eyeCaretRight, 0.7); } },
        { "frown",
            [](Pose& p) {
                p.set(Channel::browAmount, 1), p.set(Channel::browAngle, 0.5);
                p.set(Channel::eyeHood, 0.6), p.set(Channel::eyeTilt, 0.3);
            } },
        { "raised brows", [](Pose& p) { p.set(Channel::browAmount, 1), p.set(Channel::browAngle, -0.6); } },
        { "blush", [](Pose& p) { p.set(Channel::blush, 1); } },
        { "whiskers up", [](Pose& p) { p.set(Channel::whiskerLift, 1); } },
        { "whiskers down", [](Pose& p) { p.set(Channel::whiskerLift, -1); } },
    };
    for (int i = 0; i < mouthShapeCount; ++i) {
        changes.push_back({ "mouth", [i](Pose& p) { p.show(Channel::mouthShape, i, 1); }, restPupil, true });
        changes.push_back({ "mouth halfway", [i](Pose& p) { p.show(Channel::mouthShape, i, 0.5); }, restPupil, true });
    }
    for (const EyeSwap swap : { EyeSwap::heart, EyeSwap::star })
        changes.push_back({ "swapped eyes",
            [swap](Pose& p) { p.show(Channel::eyeMotif, static_cast<std::int32_t>(swap), 1); }, restPupil, true });
    return changes;
}

using FaceReachTest = look::StylePicturesTest;

// Each part that tells its reach draws within it, in every style and face of the changes.
TEST_F(FaceReachTest, TheFacesPartsDrawWithinTheirReach)
{
    for (const EyeStyle style : visibleStyles())
        look::loadPictures(style);
    std::vector<FaceChange> changes = faceChanges();
    changes.push_back({ "rest", [](Pose&) {} });
    for (const EyeStyle style : visibleStyles()) {
        const EyeConfig config = EyeConfig {}.withStyle(style);
        for (const Part& part : procedural::rigFor(styleSpec(style)).parts()) {
            for (const FaceChange& change : changes) {
                EyeDrive drive;
                drive.reset(0.0);
                drive.time = 0.6;
                change.apply(drive.pose);
                const Rig alone({ part });
                const Frame frame { .drive = drive, .pupil = change.pupil };
                RigLook look;
                QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::transparent);
                {
                    QPainter painter(&image);
                    painter.setRenderHint(QPainter::Antialiasing);
                    Canvas canvas(painter);
                    canvas.translate(corner, corner);
                    alone.look(canvas, QSizeF(petSide, petSide), paramsOf(config, frame, nullptr), look);
                    alone.paint(canvas, QSizeF(petSide, petSide), paramsOf(config, frame, nullptr));
                    canvas.end();
                }
                if (look.face.none() && look.faceArea.isEmpty())
                    continue;
                const QRect ink = inkOf(image);
                const QRect told = look.faceArea.toAlignedRect();
                EXPECT_TRUE(ink.isEmpty() || told.contains(ink))
                    << styleId(style) << ", part " << static_cast<int>(part.kind) << ", " << change.name << ": drew "
                    << text(ink) << " beyond " << text(told);
            }
        }
    }
}

// A change of the face alone changes no pixel beyond the face's area as it was and as it is,
// and a paint of that area, leaving out the parts that reach nowhere near it, draws there
// what a paint of all parts does, and what a whole paint does but for the clip's sampling;
// for every style. The changes that move no motif read only channels the face's parts
// alone read, so the gate repaints only that area for them.
TEST_F(FaceReachTest, AFaceAreaRepaintGivesTheWholePaintsPictureForEveryStyle)
{
    EyeDrive rest;
    rest.reset(0.0);
    rest.time = 0.6;
    for (const EyeStyle style : visibleStyles())
        paint(EyeConfig {}.withStyle(style), { rest, restPupil }, std::nullopt, nullptr);
    ASSERT_TRUE(test::waitUntil([] { return Textures::instance().loadsInFlight() == 0; }));

    const std::vector<FaceChange> changes = faceChanges();
    for (const EyeStyle style : visibleStyles()) {
        const EyeConfig config = EyeConfig {}.withStyle(style);
        PartReach reach;
        const QImage before = paint(config, { rest, restPupil }, std::nullopt, &reach);
        const RigLook restLook = lookOf(config, { rest, restPupil });
        EXPECT_TRUE(restLook.eyesTell) << styleId(style);
        for (const FaceChange& change : changes) {
            EyeDrive changed;
            changed.reset(0.0);
            changed.time = rest.time;
            change.apply(changed.pose);
            const Frame frame { changed, change.pupil };
            const RigLook look = lookOf(config, frame);
            const std::string what = std::string(styleId(style)) + ", " + change.name;
            if (!change.motif) {
                for (std::size_t i = 0; i < channelCount; ++i) {
                    const auto channel = static_cast<Channel>(i);
                    if (changed.pose[channel] != rest.pose[channel] && look.drawn.test(i)) {
                        EXPECT_TRUE(look.face.test(i)) << what << ": channel " << i << " repaints the whole pet";
                    }
                }
            }
            const QRect area = (restLook.faceArea | look.faceArea).toAlignedRect();
            const QImage after = paint(config, frame, std::nullopt, nullptr);
            reach.setWhole(false);
            const QImage repainted = paint(config, frame, area, &reach);
            reach.setWhole(true);
            const Difference outside = differing(before, after, area, false);
            EXPECT_TRUE(outside.where.isEmpty()) << what << ": changed at " << text(outside.where) << " by "
                                                 << outside.most << " beyond the face's area " << text(area);
            const QImage drawn = paint(config, frame, area, nullptr);
            const Difference inside = differing(repainted, drawn, area, true);
            EXPECT_TRUE(inside.where.isEmpty()) << what << ": repainted differs at " << text(inside.where) << " by "
                                                << inside.most;
            EXPECT_LE(differing(drawn, after, area, true).most, clipTolerance) << what;
        }
    }
}

}
}
