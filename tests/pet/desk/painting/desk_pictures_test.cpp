#include "pet/desk/painting/desk_pictures.h"

#include "pet/custom/drawn_doc.h"
#include "pet/desk/desk_piece_steps.h"
#include "pet/desk/painting/desk_scene.h"
#include "pet/desk/painting/desk_snapshot.h"
#include "pet/desk/painting/saying_painter.h"
#include "pet/desk/painting/streaks.h"
#include "pet/desk/painting/face_grid.h"
#include "pet/desk/pet_stage.h"
#include "pet/rig/capability.h"
#include "pet/rig/eye_scene_params.h"
#include "pet/rig/face_frame.h"
#include "pet/rig/rig_selection.h"
#include "pet/style/eye_style_specs.h"
#include "tests/pet/rig/style_pictures.h"
#include "tests/support/composed_pictures.h"
#include "tests/support/custom_docs.h"
#include "tests/support/event_loop.h"
#include "tests/support/face_fixture.h"
#include "tests/support/log_capture.h"
#include "tests/support/picture_difference.h"
#include "tests/support/temp_engine_prefs.h"
#include "toolkit/inked_bounds.h"
#include "toolkit/picture_frame.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace pemmo {
namespace {

// A standard pet on a small window of its own, shown through kept pictures composed on the
// client, and drawn directly for a look at the same frame.
class DeskPicturesTest : public look::StylePicturesTest {
protected:
    static constexpr double petSize = 75;
    static constexpr QSize view { 240, 220 };

    struct Desk {
        explicit Desk(EyeStyle style, double pixelRatio)
            : face(test::FaceSetup { .config = EyeConfig {}.withStyle(style) })
            , ratio(pixelRatio)
            , kept(view * pixelRatio)
            , pictures(kept)
            , shown(kept)
        {
            const EyeConfig& config = face.model.config;
            frame.view = QSizeF(view);
            frame.petTopLeft = QPointF(80, 70);
            frame.size = petSize;
            frame.reach = pet_stage::deskReach(config, petSize);
            frame.extent = DeskScene::measureExtent(config, petSize);
            frame.model = &face.model;
        }

        void pose(std::string_view name)
        {
            EyeDrive& drive = face.model.drive();
            drive.reset(0.0);
            desk_snapshot::applyPose(drive, name);
        }

        // The pet says `line` over its head until the bubble has popped in and settled.
        bool saySettled(const std::string& line)
        {
            const auto settled = [&] { return face.model.saying() && SayingPainter::settled(*face.model.saying()); };
            face.model.sayLine(line);
            for (int i = 0; i < 200 && !settled(); ++i)
                face.frame(0.05);
            frame.anchor = BubbleAnchor { .headX = 117.5, .headTop = 80, .feet = 150, .size = petSize, .viewWidth = view.width() };
            return settled();
        }

        // The frame composed from the pet's pieces, and drawn directly where they stand.
        QImage composed()
        {
            pictures.lay(scene, frame, ratio, deskPieceSteps(scene, frame, ratio));
            shown.show(pictures.laid(), QRect(QPoint(0, 0), view * ratio));
            return kept.window();
        }
        QImage drawn()
        {
            DeskSceneFrame placed = frame;
            placed.petTopLeft = QPointF(pictures.petAt()) / ratio;
            QImage image(view * ratio, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.scale(ratio, ratio);
            Canvas canvas(painter);
            scene.paint(canvas, placed);
            canvas.end();
            return image;
        }

        // The slot of the pet's first part of `kind`, and whether the last frame drew a
        // piece of it.
        std::ptrdiff_t partOf(PartKind kind) const
        {
            const std::vector<Part>& parts = procedural::rigFor(styleSpec(face.model.config.style)).parts();
            return std::ranges::find(parts, kind, &Part::kind) - parts.begin();
        }
        bool drewPart(std::ptrdiff_t part) const
        {
            return std::ranges::any_of(pictures.drawnLast(), [&](const RigPiece& piece) { return piece.part == part; });
        }

        test::LiveFace face;
        double ratio;
        test::ComposedPictures kept;
        DeskPictures pictures;
        PictureFrame shown;
        DeskScene scene;
        DeskSceneFrame frame;
    };

    // A custom pet resting on the desk at three moments of its figure's swing, composed from
    // kept pictures or drawn directly.
    static std::vector<QImage> restingCustomPet(bool composed)
    {
        Desk desk(EyeStyle::custom, 1.0);
        desk.pose("rest");
        std::vector<QImage> pictures;
        for (const double time : { 0.0, 0.45, 0.9 }) {
            desk.face.model.drive().time = time;
            pictures.push_back(composed ? desk.composed() : desk.drawn());
        }
        return pictures;
    }

    // The same of a custom pet without a document, which the plain body stands in for:
    // composed, then drawn.
    static std::array<std::vector<QImage>, 2> plainCustomPet()
    {
        const test::FreshCustomStore none;
        return { restingCustomPet(true), restingCustomPet(false) };
    }

    static void expectLooksAs(const std::vector<QImage>& pictures, const std::vector<QImage>& meant)
    {
        ASSERT_EQ(pictures.size(), meant.size());
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            const test::PictureDifference off = test::pictureDifference(pictures[i], meant[i]);
            EXPECT_LE(off.mean, test::PictureDifference::composedMean) << i;
            EXPECT_LE(off.farShare, test::PictureDifference::composedFarShare) << i;
        }
    }
};

// Moves every channel the pet's parts read to one end of the step it is in, on its side of
// nothing: the pieces drawn at the one end stand in for the other. (What every part reads,
// the body's scale, stretch, tilt and offsets, moves it as a whole, weighed where it lands.)
void toStepEnd(Pose& pose, const PieceSteps& steps, bool upper)
{
    const ChannelSet body = capability::bodyChannels();
    for (const Channel channel : allChannels) {
        const double step = steps.channels[indexOf(channel)];
        const ChannelKind kind = kindOf(channel);
        if (!(step > 0) || kind == ChannelKind::toggle || kind == ChannelKind::wardrobe || body.test(indexOf(channel)))
            continue;
        const double side = pose[channel] < 0 ? -1 : 1;
        const double whole = std::abs(std::round(pose[channel] / step));
        const double end = upper ? whole + 0.49 : (whole == 0 ? 0.01 : whole - 0.49);
        pose.set(channel, side * end * step);
    }
}

// Every style in several poses, moved by less than a step or turned, where pictures of the
// pieces drawn before stand in: laid over one another they look as the pet drawn in one go.
TEST_F(DeskPicturesTest, APetComposedFromItsPiecesLooksAsOneDrawnDirectly)
{
    for (const EyeStyle style : look::offered()) {
        if (style == EyeStyle::custom)
            continue;
        look::loadPictures(style);
        for (const double ratio : { 1.0, 2.0 }) {
            Desk desk(style, ratio);
            for (const std::string_view pose :
                { "rest", "blink", "wave", "wave up a step", "left", "smile", "turned", "swayed", "stretched" }) {
                const bool edge = pose == "wave up a step";
                const bool swayed = pose == "swayed";
                const bool stretched = pose == "stretched";
                desk.pose(edge || pose == "turned" || swayed ? "wave" : (stretched ? "left" : pose));
                if (stretched) {
                    // Squashed and leaning as a travel has it.
                    desk.face.model.drive().setStretch(0.2);
                    desk.face.model.drive().setStretchAngle(0.3);
                    desk.face.model.drive().setRotation(-0.1);
                }
                if (edge) {
                    // Drawn at one end of each channel's step, shown at the other.
                    toStepEnd(desk.face.model.drive().pose, desk.pictures.steps(), false);
                    (void)desk.composed();
                    desk.pose("wave");
                    toStepEnd(desk.face.model.drive().pose, desk.pictures.steps(), true);
                    desk.frame.petTopLeft += QPointF(0.2, -0.15);
                }
                // Swayed a little and moved by part of a pixel, its sprites lie between pixels.
                desk.frame.tiltDeg = pose == "turned" ? 12 : (swayed ? 0.5 : 0);
                if (swayed)
                    desk.frame.petTopLeft += QPointF(0.3, 0.4);
                const std::int64_t drawnBefore = desk.pictures.drawn();
                const QImage composed = desk.composed();
                const std::string where = std::string(styleId(style)) + " " + std::string(pose) + " x" + std::to_string(int(ratio));
                // A third of the pieces at least show from pictures drawn at the step's other end
                // (a sprite's place is weighed where it lands, as the body's motion is).
                if (edge) {
                    EXPECT_LE(3 * (desk.pictures.drawn() - drawnBefore), 2 * std::ssize(desk.pictures.laid())) << where;
                }
                const test::PictureDifference off = test::pictureDifference(composed, desk.drawn());
                EXPECT_LE(off.mean, test::PictureDifference::composedMean) << where;
                EXPECT_LE(off.farShare, test::PictureDifference::composedFarShare) << where;
            }
        }
    }
}

// A pet that only moves among appearances it showed before draws and keeps nothing new, and
// its window is composed again only where a piece changed.
TEST_F(DeskPicturesTest, AppearancesShownBeforeAreNeitherDrawnNorKeptAgain)
{
    look::loadPictures(EyeStyle::marmalade4);
    Desk desk(EyeStyle::marmalade4, 1.0);
    for (const std::string_view pose : { "rest", "wave" }) {
        desk.pose(pose);
        (void)desk.composed();
    }
    const std::int64_t drawn = desk.pictures.drawn();
    const int kept = desk.kept.kept;
    for (const std::string_view pose : { "rest", "wave", "rest" }) {
        desk.pose(pose);
        (void)desk.composed();
    }
    EXPECT_EQ(desk.pictures.drawn(), drawn);
    EXPECT_EQ(desk.kept.kept, kept);

    // Moved by whole pixels, it is the same pictures laid elsewhere.
    desk.frame.petTopLeft += QPointF(7, -3);
    const QImage moved = desk.composed();
    EXPECT_EQ(desk.pictures.drawn(), drawn);
    EXPECT_LE(test::pictureDifference(moved, desk.drawn()).mean, test::PictureDifference::composedMean);

    // Swayed and moved by part of a pixel, its sprites are the same pictures laid turned (a
    // bending one drawn at a bend near its own), and only the rest is drawn anew.
    desk.frame.tiltDeg = 0.5;
    desk.frame.petTopLeft += QPointF(0.4, 0.3);
    const QImage swayed = desk.composed();
    const auto layTurned = [&] {
        return std::ranges::count_if(desk.pictures.laid(), [](const KeptPictures::Laid& laid) { return laid.turned; });
    };
    // The body, its eight pieces (the bending tail and paws among them) and the eyes, all
    // laid turned.
    const auto turned = layTurned();
    EXPECT_EQ(turned, 11);
    EXPECT_LE(desk.pictures.drawn() - drawn, std::ssize(desk.pictures.laid()) - turned);
    const test::PictureDifference off = test::pictureDifference(swayed, desk.drawn());
    EXPECT_LE(off.mean, test::PictureDifference::composedMean);
    EXPECT_LE(off.farShare, test::PictureDifference::composedFarShare);

    // Lying that way again, within a hair, each of them is resampled once for it and laid
    // as it is from then on, showing what laying it turned showed.
    const int keptTurned = desk.kept.keptTurned;
    for (const double tiltDeg : { 0.5001, 0.5 }) {
        desk.frame.tiltDeg = tiltDeg;
        const QImage again = desk.composed();
        const std::string where = "swayed again by " + std::to_string(tiltDeg);
        EXPECT_EQ(desk.kept.keptTurned - keptTurned, turned) << where;
        EXPECT_EQ(layTurned(), 0) << where;
        const test::PictureDifference apart = test::pictureDifference(again, desk.drawn());
        EXPECT_LE(apart.mean, test::PictureDifference::composedMean) << where;
        EXPECT_LE(apart.farShare, test::PictureDifference::composedFarShare) << where;
        const test::PictureDifference resampled = test::pictureDifference(again, swayed);
        EXPECT_LE(resampled.mean, 0.1) << where;
        EXPECT_EQ(resampled.farShare, 0) << where;
    }
}

// Parts that show nothing (no props worn, no weather, no flash, brows at rest) are drawn
// once, as nothing: a pet that turns, moves and acts draws anew only pieces that show.
TEST_F(DeskPicturesTest, PartsThatShowNothingAreNotDrawnAgain)
{
    for (const EyeStyle style : { EyeStyle::marmalade4, EyeStyle::googly, EyeStyle::valentine }) {
        look::loadPictures(style);
        Desk desk(style, 1.0);
        desk.pose("rest");
        (void)desk.composed();
        for (const auto& [pose, tiltDeg, stretch] : { std::tuple { "rest", 3.0, 0.1 }, std::tuple { "left", -7.0, 0.2 },
                 std::tuple { "rest", 11.0, -0.15 } }) {
            desk.pose(pose);
            desk.face.model.drive().setStretch(stretch);
            desk.frame.tiltDeg = tiltDeg;
            desk.frame.petTopLeft += QPointF(0.3, -0.2);
            const std::int64_t drawn = desk.pictures.drawn();
            const int kept = desk.kept.kept;
            const QImage composed = desk.composed();
            const std::string where = std::string(styleId(style)) + " " + pose + " " + std::to_string(tiltDeg);
            EXPECT_GT(desk.pictures.drawn(), drawn) << where;
            EXPECT_EQ(desk.pictures.drawn() - drawn, desk.kept.kept - kept) << where;
            EXPECT_LE(test::pictureDifference(composed, desk.drawn()).mean, test::PictureDifference::composedMean) << where;
        }
    }
}

// A heart's arms sway about their roots at rest, each a piece of its own: the sway draws
// nothing once seen, and each arm, as each foot, shows as it showed before whatever the
// other does.
TEST_F(DeskPicturesTest, AHeartsArmsAndFeetAreDrawnApart)
{
    look::loadPictures(EyeStyle::valentine);
    Desk desk(EyeStyle::valentine, 1.0);
    desk.pose("rest");
    Pose& live = desk.face.model.drive().pose;
    const auto limbs = [&](Channel left, Channel right, double l, double r) {
        live.set(left, l);
        live.set(right, r);
        return desk.composed();
    };
    constexpr std::array<std::pair<double, double>, 4> sway { { { 0.07, -0.05 }, { -0.06, 0.04 }, { 0.03, 0.07 }, { 0, 0 } } };
    for (const auto& [l, r] : sway)
        (void)limbs(Channel::armLeft, Channel::armRight, l, r);
    std::int64_t drawn = desk.pictures.drawn();
    for (const auto& [l, r] : sway) {
        const QImage swayed = limbs(Channel::armLeft, Channel::armRight, l, r);
        EXPECT_EQ(desk.pictures.drawn(), drawn) << l << " " << r;
        EXPECT_LE(test::pictureDifference(swayed, desk.drawn()).mean, test::PictureDifference::composedMean);
    }
    for (const auto& [left, right, raised] : { std::tuple { Channel::armLeft, Channel::armRight, 1.2 },
             std::tuple { Channel::legLeft, Channel::legRight, 0.8 } }) {
        (void)limbs(left, right, raised, 0);
        (void)limbs(left, right, raised, -raised);
        drawn = desk.pictures.drawn();
        const QImage apart = limbs(left, right, 0, -raised);
        EXPECT_EQ(desk.pictures.drawn(), drawn) << indexOf(left);
        const test::PictureDifference off = test::pictureDifference(apart, desk.drawn());
        EXPECT_LE(off.mean, test::PictureDifference::composedMean);
        EXPECT_LE(off.farShare, test::PictureDifference::composedFarShare);
        (void)limbs(left, right, 0, 0);
    }
    // An arm raised high curls its fist in steps too.
    (void)limbs(Channel::armLeft, Channel::armRight, 2.3, 0);
    drawn = desk.pictures.drawn();
    const QImage curled = limbs(Channel::armLeft, Channel::armRight, 2.301, 0);
    EXPECT_EQ(desk.pictures.drawn(), drawn);
    EXPECT_LE(test::pictureDifference(curled, desk.drawn()).mean, test::PictureDifference::composedMean);
}

// A plain body or a heart drawn once lays the same picture however it is squashed,
// stretched or swayed after (a picture for each quarter octave of its largest stretch), and
// still looks as the body drawn where it lies.
TEST_F(DeskPicturesTest, APlainBodySquashedOrSwayedIsDrawnOnce)
{
    for (const EyeStyle style : { EyeStyle::googly, EyeStyle::frogling, EyeStyle::pip, EyeStyle::valentine }) {
        look::loadPictures(style);
        for (const double ratio : { 1.0, 2.0 }) {
            Desk desk(style, ratio);
            const std::ptrdiff_t head = desk.partOf(PartKind::head);
            desk.pose("rest");
            Pose& live = desk.face.model.drive().pose;
            const auto squash = [&](double stretch, double axis, double scale, double tiltDeg) {
                live.set(Channel::bodyStretch, stretch);
                live.set(Channel::bodyStretchAxis, axis);
                live.set(Channel::faceScale, scale);
                desk.frame.tiltDeg = tiltDeg;
                return desk.composed();
            };
            for (int i = 0; i <= 6; ++i)
                (void)squash(0.05 * i, 0, 1, 0);
            for (const auto& [stretch, axis, scale, tiltDeg] : { std::tuple { 0.02, 0.4, 1.0, 1.5 },
                     std::tuple { 0.13, -0.9, 1.0, -3.0 }, std::tuple { 0.27, 1.3, 1.02, 0.7 }, std::tuple { 0.0, 0.0, 1.0, 12.0 } }) {
                const QImage composed = squash(stretch, axis, scale, tiltDeg);
                const std::string where = std::string(styleId(style)) + " " + std::to_string(stretch) + " x" + std::to_string(int(ratio));
                EXPECT_FALSE(desk.drewPart(head)) << where;
                const test::PictureDifference off = test::pictureDifference(composed, desk.drawn());
                EXPECT_LE(off.mean, test::PictureDifference::composedMean) << where;
                EXPECT_LE(off.farShare, test::PictureDifference::composedFarShare) << where;
            }
        }
    }
}

// A picture laid by a transform is kept over its inked pixels alone: the server samples none
// of the clear room a textured body's picture has around it.
TEST_F(DeskPicturesTest, APictureLaidTurnedIsKeptOverItsInkAlone)
{
    const EyeStyle style = EyeConfig {}.style;
    look::loadPictures(style);
    Desk desk(style, 1.0);
    desk.pose("rest");
    desk.frame.tiltDeg = 4;
    (void)desk.composed();
    int turned = 0;
    for (const KeptPictures::Laid& laid : desk.pictures.laid()) {
        const QImage* picture = laid.turned ? desk.kept.picture(laid.id) : nullptr;
        if (!picture)
            continue;
        ++turned;
        EXPECT_EQ(inkedBounds(*picture), picture->rect()) << "slot " << turned;
    }
    EXPECT_GT(turned, 0);
}

// A keyed eye on a squashed or swayed body is drawn alone and laid by a transform: a pet
// that squashes, stretches, leans or sways lays the eyes it drew before, and they look as
// the eyes drawn where they lie.
TEST_F(DeskPicturesTest, KeyedEyesSquashedOrSwayedAreDrawnOnce)
{
    look::loadPictures(EyeStyle::marmalade4);
    for (const double ratio : { 1.0, 2.0 }) {
        Desk desk(EyeStyle::marmalade4, ratio);
        const std::ptrdiff_t left = desk.partOf(PartKind::eyeLeft);
        const std::ptrdiff_t right = desk.partOf(PartKind::eyeRight);
        desk.pose("left");
        Pose& live = desk.face.model.drive().pose;
        const auto squash = [&](double stretch, double axis, double tiltDeg, double headTilt) {
            live.set(Channel::bodyStretch, stretch);
            live.set(Channel::bodyStretchAxis, axis);
            live.set(Channel::headTilt, headTilt);
            desk.frame.tiltDeg = tiltDeg;
            return desk.composed();
        };
        // Drawn once as the body first squashes; unsquashed it is drawn where it lies.
        (void)squash(0.05, 0.2, 0.5, 0);
        for (const auto& [stretch, axis, tiltDeg, headTilt] : { std::tuple { 0.02, 0.4, 1.5, 0.0 },
                 std::tuple { 0.13, -0.9, -3.0, 4.0 }, std::tuple { 0.27, 1.3, 0.7, -6.0 },
                 std::tuple { 0.0, 0.0, 12.0, 0.0 } }) {
            const QImage composed = squash(stretch, axis, tiltDeg, headTilt);
            const std::string where = std::to_string(stretch) + " " + std::to_string(tiltDeg) + " x" + std::to_string(int(ratio));
            EXPECT_FALSE(desk.drewPart(left) || desk.drewPart(right)) << where;
            const test::PictureDifference off = test::pictureDifference(composed, desk.drawn());
            EXPECT_LE(off.mean, test::PictureDifference::composedMean) << where;
            EXPECT_LE(off.farShare, test::PictureDifference::composedFarShare) << where;
        }
    }
}

// A leg swings about its hip, an arm about its shoulder, an ear leans about its base and a
// tail wags about its root: a picture drawn at one swing is laid turned for the swings near
// it, so a hopping pet lays the limbs it drew before, each as it showed before whatever the
// other does, and looks as the limbs drawn where they lie.
TEST_F(DeskPicturesTest, ASwingingLimbLaysThePicturesDrawnAtSwingsNearIt)
{
    struct Limbs {
        EyeStyle style;
        PartKind kind;
        Channel left;
        Channel right;
    };
    for (const Limbs& limbs : { Limbs { EyeStyle::frogling, PartKind::legs, Channel::legLeft, Channel::legRight },
             Limbs { EyeStyle::cocoa, PartKind::legs, Channel::legLeft, Channel::legRight },
             Limbs { EyeStyle::cocoa, PartKind::ears, Channel::earLeft, Channel::earRight },
             Limbs { EyeStyle::slink, PartKind::ears, Channel::earLeft, Channel::earRight },
             Limbs { EyeStyle::sprout, PartKind::arms, Channel::armLeft, Channel::armRight },
             // One tail: it wags as the right limb does.
             Limbs { EyeStyle::slink, PartKind::tail, Channel::tail, Channel::tail } }) {
        look::loadPictures(limbs.style);
        for (const double ratio : { 1.0, 2.0 }) {
            Desk desk(limbs.style, ratio);
            const std::ptrdiff_t part = desk.partOf(limbs.kind);
            desk.pose("rest");
            Pose& live = desk.face.model.drive().pose;
            const auto swing = [&](double left, double right) {
                live.set(limbs.left, left);
                live.set(limbs.right, right);
                return desk.composed();
            };
            for (double at = -0.8; at <= 0.8; at += 0.02)
                (void)swing(at, -at);
            for (const auto& [left, right] : { std::pair { 0.013, -0.31 }, std::pair { 0.47, 0.12 },
                     std::pair { -0.66, 0.51 }, std::pair { 0.0, 0.79 } }) {
                const QImage composed = swing(left, right);
                const std::string where = std::string(styleId(limbs.style)) + " " + std::to_string(part) + " "
                    + std::to_string(left) + " " + std::to_string(right) + " x" + std::to_string(int(ratio));
                // At twice the pixels a leg's picture at a wide swing is drawn less finely, and
                // still laid.
                EXPECT_FALSE(desk.drewPart(part)) << where;
                const test::PictureDifference off = test::pictureDifference(composed, desk.drawn());
                EXPECT_LE(off.mean, test::PictureDifference::composedMean) << where;
                EXPECT_LE(off.farShare, test::PictureDifference::composedFarShare) << where;
            }
        }
    }
}

// A face that comes back to nearly where it was (a lid, the squash, the gaze, the body's
// bob a little off) is the drawing it was: nothing is drawn anew, and the desk draws it so
// too.
TEST_F(DeskPicturesTest, AFaceNearlyWhereItWasIsDrawnAsItWas)
{
    for (const EyeStyle style : { EyeStyle::marmalade4, EyeStyle::googly, EyeStyle::chick2, EyeStyle::valentine }) {
        look::loadPictures(style);
        Desk desk(style, 1.0);
        FaceGrid grid;
        grid.fit(DeskScene::restFace(desk.face.model.config, petSize));
        constexpr auto nudged = std::to_array<Channel>(
            { Channel::eyeCloseLeft, Channel::eyeCloseRight, Channel::eyeSquash, Channel::gazeX, Channel::bodyOffsetY });
        for (const std::string_view pose : { "rest", "blink", "left" }) {
            desk.pose(pose);
            Pose& live = desk.face.model.drive().pose;
            // On a step of the face, then off it by more than the steps a piece is kept in.
            const auto put = [&](double share) {
                for (const Channel channel : nudged) {
                    const double step = grid.step(channel);
                    ASSERT_GT(step, 0) << indexOf(channel);
                    const double rest = kindOf(channel) == ChannelKind::scale ? 1.0 : 0.0;
                    live.set(channel, rest + (std::round((live[channel] - rest) / step) + share) * step);
                }
            };
            put(0);
            (void)desk.composed();
            const std::int64_t drawn = desk.pictures.drawn();
            put(0.4);
            const std::string where = std::string(styleId(style)) + " " + std::string(pose);
            const QImage composed = desk.composed();
            EXPECT_EQ(desk.pictures.drawn(), drawn) << where;
            const test::PictureDifference off = test::pictureDifference(composed, desk.drawn());
            EXPECT_LE(off.mean, test::PictureDifference::composedMean) << where;
            EXPECT_LE(off.farShare, test::PictureDifference::composedFarShare) << where;
        }
    }
}

// A custom pet whose shapes hold still (none swings, as the star's; or held still, as the
// heaviest grid's) is laid from one picture as it bobs, drawn at its first frame only; one
// whose limbs swing is drawn at each moment. Through their moves all look as drawn
// directly, and a moment shown again draws nothing.
TEST_F(DeskPicturesTest, AStillCustomPetIsLaidFromOnePictureAsItBobs)
{
    const test::TempEnginePrefs prefs;
    for (const auto& [doc, still] : { std::pair { test::busyCustomDoc(), false },
             std::pair { test::heaviestCustomDoc(true), true }, std::pair { test::heaviestCustomDoc(false), true } }) {
        const test::FreshCustomStore fresh;
        ASSERT_TRUE(test::storeCustomDocs(prefs.store(), { doc }));
        ASSERT_TRUE(test::waitUntil([] { return CustomStore::instance().doc() != nullptr; }));
        Desk desk(EyeStyle::custom, 1.0);
        desk.pose("rest");
        std::int64_t drawnBefore = 0;
        for (const double time : { 0.0, 0.45, 0.9, 1.7, 0.45 }) {
            desk.face.model.drive().time = time;
            drawnBefore = desk.pictures.drawn();
            const QImage composed = desk.composed();
            const std::string where = doc.name + " at " + std::to_string(time);
            if (still && time > 0) {
                EXPECT_EQ(desk.pictures.drawn(), drawnBefore) << where;
            }
            const test::PictureDifference off = test::pictureDifference(composed, desk.drawn());
            EXPECT_LE(off.mean, test::PictureDifference::composedMean) << where;
            EXPECT_LE(off.farShare, test::PictureDifference::composedFarShare) << where;
        }
        EXPECT_EQ(desk.pictures.drawn(), drawnBefore) << doc.name << ": the moment shown again";
    }
}

// A custom pet whose one outline zigzags through the most points a document holds (each
// drawing of it took seconds, and the pet froze) keeps its document, and the plain body
// stands in for its drawing, said once: the desk shows it as it shows a custom pet
// without a document.
TEST_F(DeskPicturesTest, ACustomPetTooIntricateToDrawShowsThePlainBody)
{
    const test::TempEnginePrefs prefs;
    const std::array<std::vector<QImage>, 2> plain = plainCustomPet();
    const test::FreshCustomStore fresh;
    const ShapeDoc scribble = test::scribbleCustomDoc();
    ASSERT_TRUE(test::storeCustomDocs(prefs.store(), { scribble }));
    const test::LogCapture log;
    ASSERT_TRUE(test::waitUntil([] { return CustomStore::instance().doc() != nullptr; }));
    CustomStore& store = CustomStore::instance();
    EXPECT_FALSE(store.isDrawable());
    EXPECT_GT(store.work().longest, drawn_doc::longestOutline);
    EXPECT_EQ(store.doc()->petId, scribble.petId);
    ASSERT_EQ(store.doc()->shapes.size(), 1u);
    EXPECT_EQ(store.doc()->shapes[0].points.size(), drawn_doc::mostPoints);

    for (const bool composed : { true, false }) {
        SCOPED_TRACE(composed ? "composed" : "drawn");
        expectLooksAs(restingCustomPet(composed), plain[composed ? 0 : 1]);
    }
    EXPECT_EQ(log.countContaining("too intricate to draw"), 1u);
    EXPECT_EQ(prefs.store().getTextList(DocStore::docsKey), std::vector<std::string> { scribble.encode() });
}

// A custom pet within the bounds on its outlines whose drawing still takes too long (here
// the time it may take is set below what any drawing takes) is drawn once, and the plain
// body stands in from the next frame on, said once; its document is kept as it is.
TEST_F(DeskPicturesTest, ACustomPetSlowerToDrawThanAFrameMayWaitShowsThePlainBody)
{
    const test::TempEnginePrefs prefs;
    const std::array<std::vector<QImage>, 2> plain = plainCustomPet();
    const ShapeDoc busy = test::busyCustomDoc();
    ASSERT_TRUE(test::storeCustomDocs(prefs.store(), { busy }));
    for (const bool composed : { true, false }) {
        SCOPED_TRACE(composed ? "composed" : "drawn");
        const test::FreshCustomStore fresh;
        const test::LogCapture log;
        ASSERT_TRUE(test::waitUntil([] { return CustomStore::instance().doc() != nullptr; }));
        CustomStore& store = CustomStore::instance();
        ASSERT_TRUE(store.isDrawable());
        ASSERT_NE(store.silhouette(), nullptr);
        store.setLongestDrawingMsForTests(-1);
        (void)restingCustomPet(composed);
        EXPECT_FALSE(store.isDrawable());
        test::spinEvents(20);
        EXPECT_EQ(store.silhouette(), nullptr);
        expectLooksAs(restingCustomPet(composed), plain[composed ? 0 : 1]);
        EXPECT_EQ(log.countContaining("the plain body stands in"), 1u);
        EXPECT_EQ(store.doc()->petId, busy.petId);
    }
    EXPECT_EQ(prefs.store().getTextList(DocStore::docsKey), std::vector<std::string> { busy.encode() });
}

// The desk's face in its steps looks as the face drawn at the values it has.
TEST_F(DeskPicturesTest, TheFaceInItsStepsLooksAsTheFaceItStandsFor)
{
    for (const EyeStyle style : look::offered()) {
        if (style == EyeStyle::custom)
            continue;
        look::loadPictures(style);
        Desk desk(style, 1.0);
        for (const std::string_view pose : { "rest", "blink", "left", "smile" }) {
            desk.pose(pose);
            Pose& live = desk.face.model.drive().pose;
            // Between the face's steps.
            live.add(Channel::eyeCloseLeft, 0.013);
            live.add(Channel::eyeSquash, 0.011);
            live.add(Channel::eyeWidthRight, 0.012);
            (void)desk.composed();
            const EyesModel& model = desk.face.model;
            QImage exact(view, QImage::Format_ARGB32_Premultiplied);
            exact.fill(Qt::transparent);
            QPainter painter(&exact);
            painter.setRenderHint(QPainter::Antialiasing);
            Canvas canvas(painter);
            canvas.translate(QPointF(desk.pictures.petAt()));
            DeskScene::paintPet(canvas, petSize,
                PetPicture { .config = model.config,
                    .drive = model.drive(),
                    .gazeLeft = model.gaze().pupilLeft(),
                    .gazeRight = model.gaze().pupilRight() });
            canvas.end();
            painter.end();
            const test::PictureDifference off = test::pictureDifference(desk.drawn(), exact);
            const std::string where = std::string(styleId(style)) + " " + std::string(pose);
            EXPECT_LE(off.mean, test::PictureDifference::composedMean) << where;
            EXPECT_LE(off.farShare, test::PictureDifference::composedFarShare) << where;
        }
    }
}

// A bubble that stays as it was while the pet changes is not drawn again; moved with the pet
// it is drawn once for each place within a device pixel it comes to and laid from then on
// wherever it stands, looking as drawn directly.
TEST_F(DeskPicturesTest, ABubbleIsDrawnOnceForEachPlaceWithinAPixel)
{
    look::loadPictures(EyeStyle::marmalade4);
    Desk desk(EyeStyle::marmalade4, 1.0);
    ASSERT_TRUE(desk.saySettled("hello there"));
    (void)desk.composed();
    const KeptPictures::Id bubble = desk.pictures.laid()[1].id;
    ASSERT_NE(bubble, KeptPictures::none);
    std::int64_t layers = desk.pictures.layersDrawn();
    for (const std::string_view pose : { "blink", "left", "smile" }) {
        desk.pose(pose);
        const QImage composed = desk.composed();
        EXPECT_EQ(desk.pictures.layersDrawn(), layers) << pose;
        const test::PictureDifference off = test::pictureDifference(composed, desk.drawn());
        EXPECT_LE(off.mean, test::PictureDifference::composedMean) << pose;
        EXPECT_LE(off.farShare, test::PictureDifference::composedFarShare) << pose;
    }
    struct Move {
        QPointF by;
        bool drawn;
    };
    const std::array moves { Move { { 3, 0 }, false }, Move { { -5, 2 }, false }, Move { { 0.5, 0 }, true },
        Move { { 4, -1 }, false }, Move { { 0, 0.5 }, true }, Move { { -2.5, -0.5 }, false } };
    for (std::size_t i = 0; i < moves.size(); ++i) {
        desk.frame.petTopLeft += moves[i].by;
        desk.frame.anchor.headX += moves[i].by.x();
        desk.frame.anchor.headTop += moves[i].by.y();
        desk.frame.anchor.feet += moves[i].by.y();
        const QImage composed = desk.composed();
        layers += moves[i].drawn ? 1 : 0;
        EXPECT_EQ(desk.pictures.layersDrawn(), layers) << i;
        if (i < 2) {
            EXPECT_EQ(desk.pictures.laid()[1].id, bubble) << i;
        }
        const test::PictureDifference off = test::pictureDifference(composed, desk.drawn());
        EXPECT_LE(off.mean, test::PictureDifference::composedMean) << i;
        EXPECT_LE(off.farShare, test::PictureDifference::composedFarShare) << i;
    }
    EXPECT_EQ(desk.pictures.laid()[1].id, bubble);
}

// A toy that moves every frame, as speed lines do, is drawn anew each frame on the same two
// pages, and shows as drawn directly wherever it went: nothing of where it was stays.
TEST_F(DeskPicturesTest, ALayerThatChangesEveryFrameIsDrawnOnTheSamePages)
{
    look::loadPictures(EyeStyle::marmalade4);
    Desk desk(EyeStyle::marmalade4, 1.0);
    desk.frame.toy = GroundToy { .prop = FaceProp::crown, .foot = QPointF(60, 190), .amount = 1 };
    (void)desk.composed();
    desk.frame.toy->foot.ry() -= 2;
    (void)desk.composed();
    const std::array<const uchar*, 2> pages = desk.pictures.behindPages();
    ASSERT_NE(pages[0], nullptr);
    ASSERT_NE(pages[1], nullptr);
    const std::int64_t layers = desk.pictures.layersDrawn();
    // The page on the server is written, not kept anew.
    const int kept = desk.kept.kept;
    // Within where it was at first: the pages need not grow.
    const std::array<QPointF, 6> moves { QPointF(3, -2), QPointF(4, 0), QPointF(-5, 1), QPointF(6, -3), QPointF(-4, 2),
        QPointF(2, -1) };
    for (std::size_t i = 0; i < moves.size(); ++i) {
        desk.frame.toy->foot += moves[i];
        const QImage composed = desk.composed();
        EXPECT_EQ(desk.pictures.layersDrawn(), layers + static_cast<std::int64_t>(i) + 1) << i;
        EXPECT_EQ(desk.pictures.behindPages(), pages) << i;
        EXPECT_EQ(desk.kept.kept, kept) << i;
        const test::PictureDifference off = test::pictureDifference(composed, desk.drawn());
        EXPECT_LE(off.mean, test::PictureDifference::composedMean) << i;
        EXPECT_LE(off.farShare, test::PictureDifference::composedFarShare) << i;
    }
    // Only what was inked went to the server.
    EXPECT_EQ(desk.kept.writtenBytes, desk.pictures.layerBytes());
}

// What lies behind the pet and comes and goes, as speed lines do while a travel speeds up
// and slows down, is drawn again on the pages it was drawn on, and nothing of it shows
// while it is gone nor stays from before when it is back.
TEST_F(DeskPicturesTest, ALayerThatComesAndGoesKeepsItsPages)
{
    look::loadPictures(EyeStyle::marmalade4);
    Desk desk(EyeStyle::marmalade4, 1.0);
    const GroundToy toy { .prop = FaceProp::crown, .foot = QPointF(60, 190), .amount = 1 };
    desk.frame.toy = toy;
    (void)desk.composed();
    desk.frame.toy->foot.rx() += 5;
    (void)desk.composed();
    const std::array<const uchar*, 2> pages = desk.pictures.behindPages();
    ASSERT_NE(pages[0], nullptr);
    ASSERT_NE(pages[1], nullptr);
    for (int i = 0; i < 3; ++i) {
        desk.frame.toy.reset();
        const QImage gone = desk.composed();
        EXPECT_EQ(desk.pictures.laid().front().id, KeptPictures::none) << i;
        EXPECT_LE(test::pictureDifference(gone, desk.drawn()).mean, test::PictureDifference::composedMean) << i;
        desk.frame.toy = toy;
        // Back within where it was: the pages need not grow.
        desk.frame.toy->foot.rx() += 5 * (i % 2);
        const QImage back = desk.composed();
        EXPECT_EQ(desk.pictures.behindPages(), pages) << i;
        const test::PictureDifference off = test::pictureDifference(back, desk.drawn());
        EXPECT_LE(off.mean, test::PictureDifference::composedMean) << i;
        EXPECT_LE(off.farShare, test::PictureDifference::composedFarShare) << i;
    }
}

// What lies behind the pet drawn frame after frame with nothing to show, as speed lines too
// faint to ink are, long after anything showed there: it is drawn on the same page each
// frame, not on a new one made and given up every frame.
TEST_F(DeskPicturesTest, ALayerDrawnWithNothingToShowKeepsItsPage)
{
    look::loadPictures(EyeStyle::marmalade4);
    Desk desk(EyeStyle::marmalade4, 1.0);
    for (std::int64_t i = 0; i <= DeskPictures::pagesKeptFrames; ++i)
        (void)desk.composed();
    // Worn at nothing, a toy is drawn behind the pet and inks nothing.
    desk.frame.toy = GroundToy { .prop = FaceProp::crown, .foot = QPointF(60, 190), .amount = 0 };
    const std::int64_t layers = desk.pictures.layersDrawn();
    (void)desk.composed();
    const std::array<const uchar*, 2> pages = desk.pictures.behindPages();
    ASSERT_NE(pages[0], nullptr);
    for (int i = 0; i < 3; ++i) {
        desk.frame.toy->foot.rx() += 3;
        (void)desk.composed();
        EXPECT_EQ(desk.pictures.behindPages(), pages) << i;
        EXPECT_EQ(desk.pictures.laid().front().id, KeptPictures::none) << i;
    }
    EXPECT_EQ(desk.pictures.layersDrawn(), layers + 4);
}

// Speed lines and after-images of a pet dashing across its window, and the frame after it
// stopped, look as drawn directly: where the traces were drawn and where they were before
// is all there is to find of them on their pages.
TEST_F(DeskPicturesTest, TracesLookAsDrawnDirectly)
{
    look::loadPictures(EyeStyle::marmalade4);
    Desk desk(EyeStyle::marmalade4, 1.0);
    Streaks streaks;
    desk.frame.streaks = &streaks;
    desk.frame.traceArea = QRectF(QPointF(0, 0), QSizeF(view));
    constexpr double dt = 1.0 / 60;
    constexpr double radius = 0.4 * petSize;
    constexpr double y = 110;
    // Fast enough for after-images as well as lines.
    const double speed = 1.5 * Streaks::trailSpeed;
    double x = -100;
    const auto step = [&](double vx) {
        x += vx * dt;
        streaks.advance(dt, x, y, radius, vx, 0);
        desk.frame.petTopLeft = QPointF(x, y) - QPointF(petSize, petSize) / 2;
        desk.frame.tracesShow = true;
    };
    while (x < 100)
        step(speed);
    for (int i = 0; i < 6; ++i) {
        step(i < 4 ? speed : 0);
        const QImage composed = desk.composed();
        if (i < 4) {
            EXPECT_GT(streaks.linesDrawn() + streaks.ghostsDrawn(), 0) << i;
            EXPECT_NE(desk.pictures.laid().front().id, KeptPictures::none) << i;
        }
        const test::PictureDifference off = test::pictureDifference(composed, desk.drawn());
        EXPECT_LE(off.mean, test::PictureDifference::composedMean) << i;
        EXPECT_LE(off.farShare, test::PictureDifference::composedFarShare) << i;
    }
}

// A frame that draws new pieces and a bubble that moved within a pixel hands them to the
// painting thread together, once, and still looks as the frame drawn directly.
TEST_F(DeskPicturesTest, NewPiecesAndALayerAreDrawnInOneHandOver)
{
    look::loadPictures(EyeStyle::marmalade4);
    Desk desk(EyeStyle::marmalade4, 1.0);
    ASSERT_TRUE(desk.saySettled("hello there"));
    desk.pose("left");
    (void)desk.composed();
    const std::int64_t handOvers = desk.pictures.handOvers();
    const std::int64_t layers = desk.pictures.layersDrawn();
    const std::int64_t drawn = desk.pictures.drawn();
    desk.pose("blink");
    desk.frame.anchor.headTop += 2.5;
    const QImage composed = desk.composed();
    ASSERT_GT(desk.pictures.drawn(), drawn);
    ASSERT_EQ(desk.pictures.layersDrawn(), layers + 1);
    EXPECT_EQ(desk.pictures.handOvers(), handOvers + 1);
    EXPECT_FALSE(desk.pictures.drawnLast().empty());
    const test::PictureDifference off = test::pictureDifference(composed, desk.drawn());
    EXPECT_LE(off.mean, test::PictureDifference::composedMean);
    EXPECT_LE(off.farShare, test::PictureDifference::composedFarShare);
}

// How far a window's shape lies from what its frame shows at least half opaque: the pixels
// on the wrong side of it, of those opaque.
struct ShapeOff {
    int wrong = 0;
    int opaque = 0;
};

ShapeOff shapeOff(const QImage& composed, const QRegion& shape)
{
    ShapeOff off;
    for (int y = 0; y < composed.height(); ++y) {
        for (int x = 0; x < composed.width(); ++x) {
            const bool shows = qAlpha(composed.pixel(x, y)) >= 128;
            off.opaque += shows ? 1 : 0;
            // Pieces laid over one another blend their edges: a few edge pixels may fall
            // either way.
            off.wrong += shows != shape.contains(QPoint(x, y)) ? 1 : 0;
        }
    }
    return off;
}

// What of the pictures is opaque is kept only for a window shaped to the pet: asked for
// later, every piece is drawn again to find it, and it is what the frame shows opaque.
TEST_F(DeskPicturesTest, TheOpaquePixelsAreKeptOnlyForAShapedWindow)
{
    look::loadPictures(EyeStyle::marmalade4);
    Desk desk(EyeStyle::marmalade4, 1.0);
    desk.pose("rest");
    desk.pictures.keepCovered(false);
    (void)desk.composed();
    EXPECT_TRUE(desk.pictures.covered().isEmpty());

    const std::int64_t drawn = desk.pictures.drawn();
    desk.pictures.keepCovered(true);
    const QImage composed = desk.composed();
    EXPECT_GT(desk.pictures.drawn(), drawn);
    ASSERT_FALSE(desk.pictures.covered().isEmpty());
    const ShapeOff off = shapeOff(composed, desk.pictures.covered());
    EXPECT_LT(off.wrong * 50, off.opaque) << off.wrong << " of " << off.opaque;
}

// A shaped window's shape follows the pet frame by frame, where parts of it are kept from
// the frame before (moved by whole pixels, turned alike, or as they lay) and where they are
// found anew: the pet moving, turned, between pixels, with a layer behind it that comes and
// moves, and with a new face.
TEST_F(DeskPicturesTest, TheShapeFollowsThePetFrameByFrame)
{
    look::loadPictures(EyeStyle::googly);
    Desk desk(EyeStyle::googly, 1.0);
    desk.pose("rest");
    const std::vector<std::pair<std::string, std::function<void()>>> frames {
        { "first", [] { } },
        { "moved", [&] { desk.frame.petTopLeft += QPointF(3, -2); } },
        { "turned", [&] { desk.frame.tiltDeg = 6; } },
        { "moved turned", [&] { desk.frame.petTopLeft += QPointF(-5, 4); } },
        { "between pixels", [&] { desk.frame.petTopLeft += QPointF(0.6, 0.3); } },
        { "a layer", [&] { desk.frame.toy = GroundToy { .prop = FaceProp::crown, .foot = QPointF(50, 190), .amount = 1 }; } },
        { "the layer moved", [&] { desk.frame.toy->foot += QPointF(7, -3); } },
        { "a new face", [&] { desk.pose("blink"); } },
        { "moved back", [&] {
             desk.frame.tiltDeg = 0;
             desk.frame.petTopLeft = QPointF(80, 70);
         } },
    };
    for (const auto& [name, change] : frames) {
        change();
        const QImage composed = desk.composed();
        const ShapeOff off = shapeOff(composed, desk.pictures.covered());
        EXPECT_LT(off.wrong * 50, off.opaque) << name << ": " << off.wrong << " of " << off.opaque;
    }
}

// The picture new pieces are drawn on stays small from frame to frame, however many pieces
// a first frame draws at twice the pixels.
TEST_F(DeskPicturesTest, ThePictureNewPiecesAreDrawnOnStaysSmall)
{
    look::loadPictures(EyeStyle::marmalade4);
    Desk desk(EyeStyle::marmalade4, 2.0);
    desk.pose("wave");
    const QImage composed = desk.composed();
    EXPECT_LE(desk.pictures.scratchKept(), DeskPictures::scratchBytes);
    EXPECT_LE(test::pictureDifference(composed, desk.drawn()).mean, test::PictureDifference::composedMean);
}

// A living pet draws new pieces of changing shapes several times a second, turned and in
// new poses: each go is drawn on the same pixels, not on a new picture of half a megabyte
// taken from the system and given back each time.
TEST_F(DeskPicturesTest, NewPiecesOfChangingShapesAreDrawnOnTheSamePixels)
{
    look::loadPictures(EyeStyle::marmalade4);
    Desk desk(EyeStyle::marmalade4, 1.0);
    desk.pose("rest");
    (void)desk.composed();
    const uchar* const pixels = desk.pictures.scratchPixels();
    const std::int64_t drawnBefore = desk.pictures.drawn();
    for (const double tiltDeg : { 0.0, 17.0, -31.0, 58.0 }) {
        for (const std::string_view pose : desk_snapshot::poseNames) {
            desk.pose(pose);
            desk.frame.tiltDeg = tiltDeg;
            (void)desk.composed();
            EXPECT_EQ(desk.pictures.scratchPixels(), pixels) << pose << " turned " << tiltDeg;
        }
    }
    EXPECT_GT(desk.pictures.drawn(), drawnBefore + 20);
}

// A pet whose body bobs draws each piece once for each place it takes within a pixel, not
// once for each offset: moved by whole pixels, it is the same picture laid elsewhere.
TEST_F(DeskPicturesTest, ABobbingBodyDrawsEachPieceOnceForEachPlaceWithinAPixel)
{
    look::loadPictures(EyeStyle::marmalade4);
    Desk desk(EyeStyle::marmalade4, 1.0);
    const EyeConfig& config = desk.face.model.config;
    EyeDrive& drive = desk.face.model.drive();
    desk.pose("rest");
    const double unit = FaceFrame::of(QSizeF(petSize, petSize),
        EyeSceneParams { .config = config, .drive = drive, .scale = DeskScene::faceScale }, config,
        styleSpec(config.style), drive.pose)
                            .unit;
    ASSERT_GT(unit, 0);
    (void)desk.composed();
    const std::int64_t before = desk.pictures.drawn();
    const auto pieces = std::ssize(desk.pictures.laid()) - 2;
    // Three pixels down in sixteenths of a pixel; a place within a pixel is an eighth.
    constexpr int sixteenths = 48;
    QImage composed;
    for (int k = 1; k <= sixteenths; ++k) {
        desk.pose("rest");
        drive.setBodyOffset(drive.bodyOffset() + QPointF(0, k / 16.0 / unit));
        composed = desk.composed();
    }
    EXPECT_LE(desk.pictures.drawn() - before, 9 * pieces);
    const test::PictureDifference off = test::pictureDifference(composed, desk.drawn());
    EXPECT_LE(off.mean, test::PictureDifference::composedMean);
    EXPECT_LE(off.farShare, test::PictureDifference::composedFarShare);
}

// A pet whose eyes swirl by themselves is drawn a moment of its clock at a time: the frames
// of one moment lay the pictures of its first, the next moment draws the eyes anew, and each
// frame looks as the pet drawn directly. A pet whose drawing stands still has no moments.
TEST_F(DeskPicturesTest, ADrawingThatMovesByItselfIsDrawnOnceForEachMoment)
{
    look::loadPictures(EyeStyle::starryNight);
    Desk desk(EyeStyle::starryNight, 1.0);
    const double step = desk.scene.momentStepS(desk.face.model.config, petSize);
    // A still pet steps 18 times a second at most.
    EXPECT_GT(step, 1.0 / 18);
    EXPECT_LE(step, 1.0);
    EXPECT_EQ(DeskScene().momentStepS(EyeConfig {}.withStyle(EyeStyle::marmalade4), petSize), 0.0);
    desk.frame.momentS = step;
    EyeDrive& drive = desk.face.model.drive();
    desk.pose("rest");
    drive.time = 10 * step;
    (void)desk.composed();
    const std::int64_t before = desk.pictures.drawn();
    for (const double share : { 0.25, 0.5, 0.99 }) {
        drive.time = (10 + share) * step;
        (void)desk.composed();
    }
    EXPECT_EQ(desk.pictures.drawn(), before);
    drive.time = 11 * step;
    const QImage composed = desk.composed();
    EXPECT_TRUE(desk.drewPart(desk.partOf(PartKind::eyeLeft)));
    const test::PictureDifference off = test::pictureDifference(composed, desk.drawn());
    EXPECT_LE(off.mean, test::PictureDifference::composedMean);
    EXPECT_LE(off.farShare, test::PictureDifference::composedFarShare);
}

// The steps a frame is laid in come from the repaint gate's limits as it was fitted to the
// pet, without working them out again at every frame: they are the same.
TEST_F(DeskPicturesTest, TheStepsFromAFittedGateAreThoseOfThePet)
{
    for (const double ratio : { 1.0, 2.0 }) {
        Desk desk(EyeStyle::marmalade4, ratio);
        RepaintGate gate;
        gate.fit(petSize, pet_stage::deskEyeRadius(desk.face.model.config, petSize));
        EXPECT_EQ(deskPieceSteps(desk.scene, desk.frame, ratio, gate.limits()), deskPieceSteps(desk.scene, desk.frame, ratio))
            << ratio;
    }
}

}
}
