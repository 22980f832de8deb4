#include "pet/core/emote.h"
#include "pet/core/eye_drive.h"
#include "pet/core/eye_swap.h"
#include "pet/core/mouth_shape.h"
#include "pet/desk/motion/moves.h"
#include "pet/desk/repaint_gate.h"
#include "pet/rig/eye_scene.h"
#include "pet/rig/eye_scene_params.h"
#include "pet/rig/face_underlay.h"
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
#include "toolkit/pixel_copy.h"

#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <set>
#include <string>

namespace pemmo {
namespace {

using namespace pet_square;

const QPointF restPupil(0.1, -0.05);
// The raster engine samples the body's pictures and meshes a little differently under a
// clip, as in every repaint of an area: by up to 10 levels of 255 on the painted bodies.
constexpr int clipTolerance = 12;
// The face's vector parts drawn under a clip differ from a whole paint by a level of 255 on a
// few edge pixels of some mouths.
constexpr int faceClipTolerance = 2;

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
        changes.push_back({ "mouth", [i](Pose& p) { p.show(Channel::mouthShape, i, 1); } });
        changes.push_back({ "mouth halfway", [i](Pose& p) { p.show(Channel::mouthShape, i, 0.5); } });
    }
    for (const EyeSwap swap : { EyeSwap::heart, EyeSwap::star })
        changes.push_back({ "swapped eyes",
            [swap](Pose& p) { p.show(Channel::eyeMotif, static_cast<std::int32_t>(swap), 1); } });
    return changes;
}

using FaceReachTest = look::StylePicturesTest;

// The moment the face changes are painted at.
constexpr double restTime = 0.6;

// A drive at rest at that moment, with `apply` done to its pose.
void posed(EyeDrive& drive, const std::function<void(Pose&)>& apply)
{
    drive.reset(0.0);
    drive.time = restTime;
    apply(drive.pose);
}

// The pet at rest, with every style's pictures loaded.
void loadEveryStyle(const EyeDrive& rest)
{
    for (const EyeStyle style : visibleStyles())
        paint(EyeConfig {}.withStyle(style), { rest, restPupil }, std::nullopt, nullptr);
    ASSERT_TRUE(test::waitUntil([] { return Textures::instance().loadsInFlight() == 0; }));
}

// A rig looked at, then painted, at the test's size on a transparent picture of its own.
QImage lookedAndPainted(const Rig& rig, const EyeSceneParams& params, RigLook& look)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    Canvas canvas(painter);
    canvas.translate(corner, corner);
    rig.look(canvas, QSizeF(petSide, petSide), params, look);
    rig.paint(canvas, QSizeF(petSide, petSide), params);
    canvas.end();
    painter.end();
    return image;
}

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
                posed(drive, change.apply);
                const Rig alone({ part });
                const Frame frame { .drive = drive, .pupil = change.pupil };
                RigLook look;
                const QImage image = lookedAndPainted(alone, paramsOf(config, frame, nullptr), look);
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

// The pet's window as the desk keeps it: each paint lands on a transparent picture of its
// area, and what it drew there replaces the window's pixels, the face's underlay kept or put
// back on the way. The pet's square lies `at` from the window's top-left.
class KeptWindow {
public:
    // Paints `area` (none: all of it) of the pet, `petSize` points large; `faceAlone` after a
    // change of its face's parts alone. Whether what lies under the face was put back.
    bool paint(const EyeConfig& config, const Frame& frame, std::optional<QRect> area, bool faceAlone,
        QPointF at = QPointF(corner, corner), double petSize = petSide)
    {
        const QRect pixels = area.value_or(m_window.rect()) & m_window.rect();
        QImage fresh(pixels.size(), QImage::Format_ARGB32_Premultiplied);
        fresh.fill(Qt::transparent);
        bool putBack = false;
        {
            QPainter painter(&fresh);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.translate(-pixels.topLeft());
            Canvas canvas(painter);
            putBack = m_underlay.start(canvas, faceAlone);
            canvas.translate(at);
            m_reach.setWhole(!area);
            EyeSceneParams params = paramsOf(config, frame, &m_reach);
            params.underlay = &m_underlay;
            EyeScene::paint(canvas, QSizeF(petSize, petSize), params);
            m_underlay.end();
            canvas.end();
        }
        copyPixels(fresh, pixels.topLeft(), m_window, QPoint(0, 0), pixels);
        return putBack;
    }
    // Settings that change what lies under the face.
    void changeSettings()
    {
        m_underlay.forget();
        m_reach.forget();
    }
    [[nodiscard]] const QImage& window() const { return m_window; }
    [[nodiscard]] const QRect& kept() const { return m_underlay.kept(); }

private:
    QImage m_window = [] {
        QImage window(side, side, QImage::Format_ARGB32_Premultiplied);
        window.fill(Qt::transparent);
        return window;
    }();
    PartReach m_reach;
    FaceUnderlay m_underlay;
};

// A change of the face alone changes no pixel beyond the face's area as it was and as it is,
// and a paint of that area, leaving out the parts that reach nowhere near it, draws there
// what a paint of all parts does, and what a whole paint does but for the clip's sampling;
// for every style. The changes read only channels, and show only motifs of channels, the
// face's parts alone read, so the gate repaints only that area for them. A paint of the area that puts
// back what a whole paint kept under the face and draws the face over it gives the whole
// paint's picture of the changed face; where the area reaches beyond what was kept, it draws
// everything as before.
TEST_F(FaceReachTest, AFaceAreaRepaintGivesTheWholePaintsPictureForEveryStyle)
{
    EyeDrive rest;
    posed(rest, [](Pose&) {});
    loadEveryStyle(rest);

    const std::vector<FaceChange> changes = faceChanges();
    for (const EyeStyle style : visibleStyles()) {
        const EyeConfig config = EyeConfig {}.withStyle(style);
        PartReach reach;
        const QImage before = paint(config, { rest, restPupil }, std::nullopt, &reach);
        const RigLook restLook = lookOf(config, { rest, restPupil });
        EXPECT_TRUE(restLook.eyesTell) << styleId(style);
        int putBack = 0;
        for (const FaceChange& change : changes) {
            EyeDrive changed;
            posed(changed, change.apply);
            const Frame frame { changed, change.pupil };
            const RigLook look = lookOf(config, frame);
            const std::string what = std::string(styleId(style)) + ", " + change.name;
            for (std::size_t i = 0; i < channelCount; ++i) {
                const auto channel = static_cast<Channel>(i);
                const bool moved = changed.pose[channel] != rest.pose[channel] || changed.pose.motif(channel) != rest.pose.motif(channel);
                if (moved && look.drawn.test(i)) {
                    EXPECT_TRUE(look.face.test(i)) << what << ": channel " << i << " repaints the whole pet";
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

            KeptWindow window;
            EXPECT_FALSE(window.paint(config, { rest, restPupil }, std::nullopt, false)) << what;
            const bool within = window.kept().contains(area);
            EXPECT_EQ(window.paint(config, frame, area, true), within) << what;
            putBack += within ? 1 : 0;
            const Difference kept = differing(window.window(), after, QRect(), false);
            // Beyond what was kept, the area is drawn whole, sampled as under a clip.
            EXPECT_LE(kept.most, within ? faceClipTolerance : clipTolerance)
                << what << ": over what was kept, differs at " << text(kept.where) << " by " << kept.most;
        }
        // Blinks, winks, glances, the pupils, the brows, the blush and the whiskers at least.
        EXPECT_GE(putBack, 8) << styleId(style);
    }
}

// What lies under the face is kept anew by every paint that reaches it, so that a change of
// the face right after a change of the body, a move, a repaint of a limb nearby or new
// settings is drawn over what those left; and a paint over it that never reaches the face
// drops it.
TEST_F(FaceReachTest, TheKeptUnderlayFollowsTheBodyAMoveAndTheStyle)
{
    EyeDrive rest;
    posed(rest, [](Pose&) {});
    loadEveryStyle(rest);

    const auto blink = [](Pose& p) { p.set(Channel::eyeCloseLeft, 1), p.set(Channel::eyeCloseRight, 1); };
    const auto bodyChanged = [](Pose& p) {
        p.set(Channel::bodyStretch, 0.12);
        p.set(Channel::faceScale, 1.05);
        p.set(Channel::featureOffsetX, 0.3);
    };
    EyeDrive body;
    posed(body, bodyChanged);
    EyeDrive bodyBlink;
    posed(bodyBlink, [&](Pose& p) { bodyChanged(p), blink(p); });
    EyeDrive restBlink;
    posed(restBlink, blink);
    const QPointF home(corner, corner);
    const QPointF moved(corner + 7, corner - 5);
    const EyeConfig first = EyeConfig {}.withStyle(EyeStyle::marmalade4);

    // The face's area after a blink where the pet stands and as `drive` holds it.
    const auto blinkArea = [&](const EyeConfig& config, const EyeDrive& drive, QPointF at) {
        const RigLook look = lookOf(config, { drive, restPupil });
        return look.faceArea.toAlignedRect().translated((at - home).toPoint());
    };
    const auto expectWhole = [&](const KeptWindow& window, const EyeConfig& config, const EyeDrive& drive, QPointF at,
                                 const char* what) {
        const Difference differs = differing(window.window(), paint(config, { drive, restPupil }, std::nullopt, nullptr, at), QRect(), false);
        EXPECT_TRUE(differs.where.isEmpty()) << what << ": differs at " << text(differs.where) << " by " << differs.most;
    };

    for (const EyeStyle style : visibleStyles()) {
        const EyeConfig config = EyeConfig {}.withStyle(style);
        const std::string name(styleId(style));
        {
            KeptWindow window;
            window.paint(config, { rest, restPupil }, std::nullopt, false);
            window.paint(config, { body, restPupil }, std::nullopt, false);
            EXPECT_TRUE(window.paint(config, { bodyBlink, restPupil }, blinkArea(config, body, home), true)) << name;
            expectWhole(window, config, bodyBlink, home, (name + ", after the body").c_str());
        }
        {
            KeptWindow window;
            window.paint(config, { rest, restPupil }, std::nullopt, false, home);
            window.paint(config, { rest, restPupil }, std::nullopt, false, moved);
            EXPECT_TRUE(window.paint(config, { restBlink, restPupil }, blinkArea(config, rest, moved), true, moved))
                << name;
            expectWhole(window, config, restBlink, moved, (name + ", after a move").c_str());
        }
        {
            KeptWindow window;
            window.paint(first, { rest, restPupil }, std::nullopt, false);
            window.changeSettings();
            EXPECT_FALSE(window.paint(config, { restBlink, restPupil }, blinkArea(config, rest, home), true)) << name;
            window.paint(config, { rest, restPupil }, std::nullopt, false);
            EXPECT_TRUE(window.paint(config, { restBlink, restPupil }, blinkArea(config, rest, home), true)) << name;
            expectWhole(window, config, restBlink, home, (name + ", after a new style").c_str());
        }
    }

    // A repaint of an area over part of the face that keeps what it draws under it: its
    // pixels are kept anew, and a blink after it shows them.
    KeptWindow window;
    window.paint(first, { rest, restPupil }, std::nullopt, false);
    const QRect face = window.kept();
    const QRect half(face.topLeft(), QSize(face.width() / 2, face.height()));
    window.paint(first, { body, restPupil }, half, false);
    const QImage underBody = window.window();
    EXPECT_TRUE(window.paint(first, { bodyBlink, restPupil }, half, true));
    const QImage whole = paint(first, { bodyBlink, restPupil }, std::nullopt, nullptr);
    EXPECT_LE(differing(window.window(), whole, half, true).most, clipTolerance);
    EXPECT_NE(window.window(), underBody);

    // A paint over the kept pixels that never reaches the face (here, of no pet at all)
    // drops them; the next paint of the face draws everything.
    KeptWindow dropped;
    dropped.paint(first, { rest, restPupil }, std::nullopt, false);
    const QRect kept = dropped.kept();
    EXPECT_FALSE(kept.isEmpty());
    dropped.paint(first, { rest, restPupil }, kept.adjusted(0, 0, -kept.width() / 2, 0), false, home, 0);
    EXPECT_TRUE(dropped.kept().isEmpty());
    EXPECT_FALSE(dropped.paint(first, { restBlink, restPupil }, kept, true));
}


// The emotes the rig's emote part draws (the weather's are the ambient effects').
constexpr std::array drawnEmotes { Emote::hearts, Emote::sparkles, Emote::tear, Emote::sweat, Emote::zzz, Emote::note,
    Emote::lightning, Emote::spiral, Emote::question, Emote::exclaim, Emote::confetti };

// Shows `emote` at `progress` of its play with the play's seed; Emote::none shows none.
void emoting(Pose& pose, Emote emote, double progress, double seed)
{
    pose.show(Channel::emote, emote == Emote::none ? Pose::noMotif : static_cast<std::int32_t>(emote), progress);
    pose.set(Channel::emoteSeed, seed);
}

std::string emoteText(Emote emote, double progress, double seed)
{
    return "emote " + std::to_string(static_cast<int>(emote)) + " at " + std::to_string(progress) + ", seed "
        + std::to_string(seed);
}

// The emote part draws within the reach it tells at every moment of every kind's play,
// whatever the play's seed, and tells its reach on the channels it alone reads, so that
// the gate repaints only its area as it plays.
TEST_F(FaceReachTest, AnEmoteDrawsWithinItsReachThroughoutItsPlay)
{
    constexpr int moments = 80;
    for (const EyeStyle style : { EyeStyle::marmalade4, visibleStyles().front() }) {
        const EyeConfig config = EyeConfig {}.withStyle(style);
        const std::vector<Part>& parts = procedural::rigFor(styleSpec(style)).parts();
        const auto emotePart = std::find_if(parts.begin(), parts.end(), [](const Part& part) { return part.kind == PartKind::emote; });
        ASSERT_NE(emotePart, parts.end()) << styleId(style);
        const Rig alone({ *emotePart });
        for (const Emote emote : drawnEmotes) {
            for (const double seed : { 0.0, 0.37, 0.58, 0.93 }) {
                int drawn = 0;
                for (int k = 0; k <= moments; ++k) {
                    const double progress = static_cast<double>(k) / moments;
                    EyeDrive drive;
                    posed(drive, [&](Pose& p) { emoting(p, emote, progress, seed); });
                    const Frame frame { .drive = drive, .pupil = restPupil };
                    RigLook look;
                    const QImage image = lookedAndPainted(alone, paramsOf(config, frame, nullptr), look);
                    const std::string what = std::string(styleId(style)) + ", " + emoteText(emote, progress, seed);
                    ASSERT_EQ(look.toldCount, 1) << what;
                    EXPECT_TRUE(look.face.test(indexOf(Channel::emote)) && look.face.test(indexOf(Channel::emoteSeed)))
                        << what;
                    const QRect ink = inkOf(image);
                    drawn += ink.isEmpty() ? 0 : 1;
                    const QRect told = look.faceArea.toAlignedRect();
                    EXPECT_TRUE(ink.isEmpty() || told.contains(ink))
                        << what << ": drew " << text(ink) << " beyond " << text(told);
                }
                EXPECT_GT(drawn, moments / 2) << styleId(style) << ", " << emoteText(emote, 0, seed);
            }
        }
    }
}

// One style of each family (the style's name less its number).
std::vector<EyeStyle> oneOfEachFamily()
{
    std::vector<EyeStyle> styles;
    std::set<std::string> families;
    for (const EyeStyle style : visibleStyles()) {
        if (families.insert(Moves::family(styleId(style))).second)
            styles.push_back(style);
    }
    return styles;
}

// An emote played on a resting pet, in steps each beyond the gate's threshold, changes no
// pixel beyond the area the repaint gate asks for at each step, from before it shows until
// after it ends, and the gate asks for no
// whole repaint; the desk window repainting only that area, the face's underlay kept or put
// back on the way, shows what a whole paint of each step shows. For every kind and a style
// of every family.
TEST_F(FaceReachTest, AnEmotesAreaRepaintsGiveTheWholePaintsPictureForEveryStyleFamily)
{
    EyeDrive rest;
    posed(rest, [](Pose&) {});
    loadEveryStyle(rest);

    struct Step {
        Emote emote;
        double progress;
    };
    const auto playOf = [](Emote emote) {
        return std::vector<Step> { { Emote::none, 0 }, { emote, 0.06 }, { emote, 0.3 }, { emote, 0.36 }, { emote, 0.6 },
            { emote, 0.88 }, { emote, 0.97 }, { Emote::none, 0 } };
    };
    constexpr double seed = 0.62;
    for (const EyeStyle style : oneOfEachFamily()) {
        const EyeConfig config = EyeConfig {}.withStyle(style);
        for (const Emote emote : drawnEmotes) {
            KeptWindow window;
            RepaintGate gate;
            gate.fit(petSide, faceScale * petSide / 4);
            QImage before;
            for (const Step& step : playOf(emote)) {
                EyeDrive drive;
                posed(drive, [&](Pose& p) { emoting(p, step.emote, step.progress, seed); });
                const Frame frame { drive, restPupil };
                const RigLook look = lookOf(config, frame);
                const RepaintGate::Decision due
                    = gate.decide(drive.pose, restPupil, restPupil, look, 0.1, QPointF(0, 0), 0, false);
                const QImage after = paint(config, frame, std::nullopt, nullptr);
                const std::string what = std::string(styleId(style)) + ", " + emoteText(step.emote, step.progress, seed);
                if (before.isNull()) {
                    ASSERT_TRUE(due.whole);
                    gate.shownWhole();
                    window.paint(config, frame, std::nullopt, false);
                    before = after;
                    continue;
                }
                EXPECT_FALSE(due.whole) << what;
                EXPECT_TRUE(due.area.isEmpty() || due.faceAlone()) << what;
                const QRect area = due.area.toAlignedRect();
                const Difference outside = differing(before, after, area, false);
                EXPECT_TRUE(outside.where.isEmpty()) << what << ": changed at " << text(outside.where) << " by "
                                                     << outside.most << " beyond the repainted area " << text(area);
                if (!area.isEmpty()) {
                    EXPECT_EQ(window.paint(config, frame, area, true), window.kept().contains(area)) << what;
                }
                const Difference differs = differing(window.window(), after, QRect(), false);
                EXPECT_LE(differs.most, clipTolerance)
                    << what << ": the window differs at " << text(differs.where) << " by " << differs.most;
                before = after;
            }
        }
    }
}
}
}
