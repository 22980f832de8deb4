#pragma once

#include "pet/core/eye_gesture.h"
#include "pet/core/mouth_shape.h"
#include "pet/style/body_outline.h"
#include "pet/style/eye_style.h"
#include "pet/style/iris_outline.h"
#include "pet/style/style_parts.h"
#include "toolkit/argb.h"
#include "toolkit/enum_names.h"

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace pemmo {

// Which eye renderer draws the style; it picks the rig.
enum class EyeKind : std::uint8_t { layered, bead, flat, keyed };
// Outline of a layered eye.
enum class EyeShape : std::uint8_t { circle, oval, almond, drop, rounded, hexagon, lemon, leaf };
enum class PupilShape : std::uint8_t { circle, slit, square, star, heart, flower, cross, ring };
enum class IrisFill : std::uint8_t {
    radial,
    rings,
    streaks,
    sunburst,
    galaxy,
    swirl,
    flat,
    hatch,
    flecks,
    scanlines,
    rainbow,
    chrome,
    glass,
};
// none: no lids; cover: lids close over the eye; contour: the outline itself closes;
// fold: the eye flattens into an arc.
enum class LidStyle : std::uint8_t { none, cover, contour, fold };
// Decoration drawn over the eye.
enum class EyeOverlay : std::uint8_t { none, crt, sketch, grain, starry, glitch, rivets, twinkle, hud, dust };
// none: free brows drawn by the brows part; the others are brows drawn with the eyes,
// from high and arched to low and straight.
enum class BrowStyle : std::uint8_t { none, arched, slim, bold, straight };
// Pupil form of flat eyes.
enum class FlatPupil : std::uint8_t { dot, circle, cat, acorn };
// What a plain body carries beyond its outline, line and light: the cue of its look.
// hatching: sketched graphite shading; brushwork: strokes of paint; inkLine: a heavy
// black line; leaf: a stalk and a leaf on top; sprouts: two seed leaves on top; lantern:
// a cap, a handle, a base and a warm glow; dust: a tufted edge, loose fibres and motes;
// frogEyes: bumps on top of the head that the eyes sit in; inkDrop: an ink drop's
// pointed top; seed: a seed pointed below, with a rim; nut: a nut under a scaled cap on a
// stalk; slime: a dome spread on a puddle, with bubbles; screen: an old monitor's case
// round a glowing screen.
enum class BodyDetail : std::uint8_t {
    none,
    hatching,
    brushwork,
    inkLine,
    leaf,
    sprouts,
    lantern,
    dust,
    frogEyes,
    inkDrop,
    seed,
    nut,
    slime,
    screen,
};

// How the desk pet gets about; callers pick by position, so the order is fixed.
enum class MotionStyle : std::uint8_t { walk, hop, glide, floating };

inline constexpr int eyeKindCount = 4;
inline constexpr int eyeShapeCount = 8;
inline constexpr int pupilShapeCount = 8;
inline constexpr int irisFillCount = 13;
inline constexpr int lidStyleCount = 4;
inline constexpr int eyeOverlayCount = 10;
inline constexpr int browStyleCount = 5;
inline constexpr int flatPupilCount = 4;
inline constexpr int motionStyleCount = 4;

template<>
struct EnumNaming<MotionStyle> {
    static constexpr std::string_view typeName = "MotionStyle";
    // `floating` is spelled "float" wherever it is written: that word is reserved here.
    static constexpr std::array<std::string_view, motionStyleCount> names { "walk", "hop", "glide", "float" };
};

// A style's eight colours, 32-bit ARGB.
struct EyePalette {
    Argb sclera = 0;
    Argb iris = 0;
    Argb pupil = 0;
    Argb background = 0;
    Argb lid = 0;
    Argb highlight = 0;
    Argb rim = 0;
    // 0: use the background colour.
    Argb face = 0;

    bool operator==(const EyePalette&) const = default;
};

// How much longer a gesture lasts in this style (1 for gestures not listed).
struct GestureDuration {
    EyeGesture gesture = EyeGesture::blink;
    double factor = 1.0;

    bool operator==(const GestureDuration&) const = default;
};

inline constexpr EyePalette googlyPalette {
    .sclera = 0xFFFFFFFF,
    .iris = 0xFF1E88E5,
    .pupil = 0xFF06121F,
    .background = 0xFF1B212B,
    .lid = 0xFF1B212B,
    .highlight = 0xFFFFFFFF,
    .rim = 0x26000000,
    .face = 0,
};

// A style's constant drawing spec. Members start at the googly row's values, so a row
// names only what makes it differ. Optional parts are pointers to constant data,
// null for none. Units: face units, eye radii or iris radii as noted.
struct EyeStyleSpec {
    EyeShape eyeShape = EyeShape::circle;
    EyeKind eyeKind = EyeKind::layered;
    const TextureSpec* texture = nullptr;
    const KeyedEyeSpec* keyed = nullptr;
    // Cycles per second of the body outline's wave.
    double bodyWaveRate = 0.0;
    // The face bobs up by bobAmount x sin^2(pi t bobRate) face units.
    double bobAmount = 0.0;
    double bobRate = 0.0;
    // Face units the face centre is raised by.
    double lift = 0.0;
    // Multiplies this style's face unit.
    double faceSize = 1.0;
    std::span<const GestureDuration> gestureDurations;
    const LegSpec* legs = nullptr;
    const HandSpec* hands = nullptr;
    const HandSpec* feet = nullptr;
    std::span<const TexturePart> pieces;
    // Draws the user's own shape.
    bool custom = false;
    const EarSpec* ears = nullptr;
    const TailSpec* tail = nullptr;
    const ArmSpec* arms = nullptr;
    MotionStyle motionStyle = MotionStyle::walk;
    FlatPupil flatPupil = FlatPupil::circle;
    PupilShape pupilShape = PupilShape::circle;
    IrisFill irisFill = IrisFill::radial;
    // Radians, mirrored for the left eye.
    double eyeAngle = 0.0;
    // The mouth when the pose names none.
    MouthShape mouthShape = MouthShape::flat;
    IrisShape irisShape = IrisShape::circle;
    LidStyle lidStyle = LidStyle::contour;
    EyeOverlay overlay = EyeOverlay::none;
    // Eye height over width; also the iris's vertical aspect and the mouth's drop.
    double eyeAspect = 1.0;
    // Eye radius in face units.
    double eyeSize = 1.0;
    BodyShape bodyShape = BodyShape::circle;
    double restBlush = 0.0;
    double mouthScale = 1.0;
    // Eye radii.
    double outlineWidth = 0.04;
    // Crown-anchored props are drawn at all; where they rest is the body's own (the
    // picture's crown anchor, a plain body's outline).
    bool crownProps = true;
    // Multiple of the outline width.
    double liner = 0.0;
    // Choosing the style always adopts its palette.
    bool forcesPalette = false;
    // Iris radii.
    double irisRing = 0.0;
    int highlights = 2;
    double highlightSize = 1.0;
    // Pixel cells across the eye; 0 is smooth.
    int pixels = 0;
    // Eye radii.
    double rimGlow = 0.0;
    // 0..1 darkening of the white toward its edge.
    double scleraShade = 0.08;
    int lashCount = 0;
    // Eye radii.
    double lashLength = 0.0;
    // Above 0: gathered lashes and a winged liner.
    double winged = 0.0;
    // Multiplied with the irisScale setting.
    double irisSize = 1.0;
    BrowStyle browStyle = BrowStyle::none;
    EyePalette palette = googlyPalette;
    // The cue a plain body carries.
    BodyDetail detail = BodyDetail::none;
    // Face units the eyes sit above the face centre (a frog's, on top of its head).
    double eyeRise = 0.0;
    // How far covering lids rest down over the eyes, in half heights of the eye: lidded
    // eyes whose open part is a half-moon.
    double restHood = 0.0;

    // How much slower gestures play for tall eyes: s = eyeAspect, x 1.74 when the lids
    // are drawn by the outline (fold, contour); 1 up to s = 1, then s^0.84.
    double gestureTimeScale() const;
    // The duration factor of one gesture.
    double gestureDuration(EyeGesture gesture) const;
};

// The spec of the style; every style has one.
const EyeStyleSpec& styleSpec(EyeStyle style);

}
