/*
 * Times whole pets with procedurally drawn limbs at 240 px. Three benchmarks take a listed style,
 * put its limbs ahead of the shared rig's parts and paint the resulting rig; the fourth builds its
 * own spec and paints feet, head and hands directly, without a rig. Both ways set the limb
 * channels from a running clock before each frame, then clear the image and paint.
 */
#include "bench/support/gui_bench.h"
#include "pet/core/eye_drive.h"
#include "pet/rig/eye_scene_params.h"
#include "pet/rig/head_part.h"
#include "pet/rig/procedural/arms_part.h"
#include "pet/rig/procedural/ears_part.h"
#include "pet/rig/procedural/hands_part.h"
#include "pet/rig/procedural/legs_part.h"
#include "pet/rig/procedural/tail_part.h"
#include "pet/rig/rig.h"
#include "pet/rig/standard_rigs.h"
#include "pet/style/eye_style_specs.h"
#include "pet/style/style_parts.h"
#include "toolkit/canvas.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace pemmo;

constexpr int side = 240;
// The whole pet with its limbs inside the square.
constexpr double faceScale = 0.13;
constexpr double frameSeconds = 1.0 / 60;

// The style's shared rig with its limbs put behind the body, in the order a special rig keeps.
Rig limbedRig(const EyeStyleSpec& spec)
{
    std::vector<Part> parts;
    // A tail marked as behind goes in ahead of the ears and any other tail after them, so at most
    // one of the two tail branches adds a part.
    if (spec.tail && spec.tail->behind)
        parts.push_back({ PartKind::tail, std::make_shared<TailPart>() });
    if (spec.ears)
        parts.push_back({ PartKind::ears, std::make_shared<EarsPart>() });
    if (spec.tail && !spec.tail->behind)
        parts.push_back({ PartKind::tail, std::make_shared<TailPart>() });
    if (spec.legs)
        parts.push_back({ PartKind::legs, std::make_shared<LegsPart>() });
    if (spec.arms)
        parts.push_back({ PartKind::arms, std::make_shared<ArmsPart>() });
    // The shared rig's parts are copied in after the limbs, which puts the limbs first in the
    // list; the shared rig itself stays as it was.
    for (const Part& part : standardRigFor(spec).parts())
        parts.push_back(part);
    return Rig(std::move(parts));
}

// Every limb channel swinging, so each frame lays the limbs out anew.
void swing(Pose& pose, double time)
{
    // One swing takes pi seconds, about 188 frames at 60 per second. Left and right get opposite
    // signs: at the peak the left arm is at 1.2 and the right at -1.2, and at time 0 every channel
    // set here is 0.
    const double s = std::sin(2 * time);
    pose.set(Channel::armLeft, 1.2 * s);
    pose.set(Channel::armRight, -1.2 * s);
    pose.set(Channel::shoulder, 0.3 * s);
    pose.set(Channel::legLeft, 0.4 * s);
    pose.set(Channel::legRight, -0.4 * s);
    pose.set(Channel::earLeft, 0.6 * s);
    pose.set(Channel::earRight, -0.6 * s);
    pose.set(Channel::tail, 0.8 * s);
}

// The limbs come from the style's spec through limbedRig, so a change to that spec changes what
// the benchmark measures.
void paintStyle(benchmark::State& state, EyeStyle style)
{
    EyeConfig config;
    config.style = style;
    const EyeStyleSpec& spec = styleSpec(style);
    config.faceColor = spec.palette.face;
    // Built before the loop, so allocating the parts is not timed.
    const Rig rig = limbedRig(spec);
    EyeDrive drive;
    drive.reset(0.0);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    Canvas canvas(painter);
    // Made once while the loop keeps changing the drive, so the frames follow the swing only as
    // long as the params refer to the drive instead of copying it.
    const EyeSceneParams params { .config = config, .drive = drive, .scale = faceScale };
    for (auto _ : state) {
        swing(drive.pose, drive.time);
        image.fill(Qt::transparent);
        rig.paint(canvas, QSizeF(side, side), params);
        drive.time += frameSeconds;
    }
}

void cubWithLegsAndEars(benchmark::State& state)
{
    paintStyle(state, EyeStyle::cocoa);
}
BENCHMARK(cubWithLegsAndEars)->Unit(benchmark::kMicrosecond);

void catWithEarsAndTail(benchmark::State& state)
{
    paintStyle(state, EyeStyle::slink);
}
BENCHMARK(catWithEarsAndTail)->Unit(benchmark::kMicrosecond);

void sproutWithArms(benchmark::State& state)
{
    paintStyle(state, EyeStyle::sprout);
}
BENCHMARK(sproutWithArms)->Unit(benchmark::kMicrosecond);

// A plain body with vector hands grown from a listed edge and clubbed feet, both pairs:
// the heaviest hand path, with its clips.
void vectorHandsAndFeet(benchmark::State& state)
{
    EyeConfig config;
    config.faceColor = 0xFF6B4632;
    // A copy, so the pointers set below do not touch the spec that the other benchmarks read.
    EyeStyleSpec spec = styleSpec(EyeStyle::cocoa);
    TextureSpec texture;
    texture.width = 200;
    texture.height = 200;
    texture.eyeLeft = QPointF(80, 100);
    texture.eyeRight = QPointF(120, 100);
    // The middle point is also the root of the hands below, (30, 120), so the hands grow from a
    // point on this edge.
    static const QPointF edge[] = { { 34, 100 }, { 30, 120 }, { 32, 140 } };
    const HandSpec hands { .pair = true,
        .root = QPointF(30, 120),
        .length = 60,
        .width = 36,
        .outline = 3,
        .restAngle = 1.2,
        .raisedAngle = -1.1,
        .flip = 0.6,
        .curl = 1.5,
        .restScale = 0.7,
        .pinch = 0.3,
        .edge = edge,
        .palmColor = 0xFFF2C9A0,
        .backColor = 0xFF8A5C40,
        .shadowColor = 0xFF2A160C,
        .markColor = 0xFFFFFFFF,
        .outlineColor = 0xFF2A160C };
    // The feet name no edge, flip, curl or pinch and keep the defaults for those; club, toe and
    // oval are set here instead.
    const HandSpec feet { .pair = true,
        .club = 0.8,
        .toe = true,
        .oval = 1,
        .root = QPointF(70, 175),
        .length = 50,
        .width = 30,
        .outline = 3,
        .restAngle = 0.9,
        .palmColor = 0xFFF2C9A0,
        .backColor = 0xFF8A5C40,
        .shadowColor = 0xFF2A160C,
        .markColor = 0xFFFFFFFF,
        .outlineColor = 0xFF2A160C };
    // The spec only points at these locals, so they have to outlive each paint that uses it.
    spec.texture = &texture;
    spec.hands = &hands;
    spec.feet = &feet;
    const HeadPart head;
    const HandsPart feetPart(LimbEnd::feet);
    const HandsPart handsPart(LimbEnd::hands);
    EyeDrive drive;
    drive.reset(0.0);
    const EyeSceneParams params { .config = config, .drive = drive, .scale = faceScale };
    // Worked out once from the pose before the first swing, so the face stays in place while the
    // limbs move.
    const FaceFrame frame = FaceFrame::of(QSizeF(side, side), params, config, spec, drive.pose);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    Canvas canvas(painter);
    double time = 0;
    for (auto _ : state) {
        swing(drive.pose, time);
        // Must follow swing, which has just set this channel to between -1.2 and 1.2. The left arm
        // now runs from 0 to 2.4 instead, while the right keeps its swing: with the sine at 1 they
        // stand at 2.4 and -1.2.
        drive.pose.set(Channel::armLeft, 1.2 + 1.2 * std::sin(2 * time));
        image.fill(Qt::transparent);
        const PartContext context {
            .canvas = canvas, .frame = frame, .config = config, .spec = spec, .pose = drive.pose, .basePose = drive.rest
        };
        // Later parts cover earlier ones: the feet lie under the head and the hands over it.
        feetPart.paint(context);
        head.paint(context);
        handsPart.paint(context);
        time += frameSeconds;
    }
}
BENCHMARK(vectorHandsAndFeet)->Unit(benchmark::kMicrosecond);

}

int main(int argc, char** argv)
{
    return pemmo::bench::runWithGui(argc, argv);
}
