/*
 * Holds the drawing recipe of each style in a table built at compile time, and answers lookups in
 * it by style value. Small constexpr helpers assemble many entries: palette builders set a few
 * colours among fixed ones, cat and themed wrap a palette into a spec, textured takes that spec
 * with its pictures, and lifted sets the height last. Other rows are written out field by field,
 * and some patch a helper's result in a lambda before it goes to textured. styleSpec hands out
 * references into the table, and the two EyeStyleSpec methods derive timing factors from the spec
 * they are called on.
 */
#include "pet/style/eye_style_specs.h"

#include "pet/style/body_pictures.h"
#include "pet/style/keyed_eye_shapes.h"

#include <cmath>

namespace pemmo {

namespace {

using Kind = EyeKind;
using Shape = EyeShape;
using Pupil = PupilShape;
using Fill = IrisFill;
using Lid = LidStyle;
using Overlay = EyeOverlay;
using Brow = BrowStyle;
using Motion = MotionStyle;
using Body = BodyShape;
using Mouth = MouthShape;

// Colours are written alpha first, then red, green and blue, so the leading FF makes this opaque.
// Leaving those two digits out would give alpha 0, an invisible colour.
constexpr Argb white = 0xFFFFFFFF;
// Black at alpha 0x26, which is 38 of 255 or about 15 percent. It darkens whatever lies under it,
// so one value serves bodies of any colour and needs no change when a face colour does.
constexpr Argb softRim = 0x26000000;

// The dark desk backdrop most styles sit on.
constexpr Argb night = 0xFF1B212B;

// The lid and the background hold the same colour, so a lid blends into the backdrop; when one is
// changed the other has to follow. The rim and the face have alpha 0 and are therefore fully
// transparent, and the row that uses this palette also sets its outline width to 0.
constexpr EyePalette minimalPalette {
    .sclera = 0xFFF3F0E7,
    .iris = 0xFF2F3E46,
    .pupil = 0xFF14191C,
    .background = 0xFFD9CFC0,
    .lid = 0xFFD9CFC0,
    .highlight = 0xFFFFFFFF,
    .rim = 0,
    .face = 0,
};

// A body in one colour on the night backdrop, with plain dark-brown eyes; the lids
// take the body colour so a blink reads as skin.
constexpr EyePalette bodyPalette(Argb face, Argb pupil = 0xFF1A120C, Argb iris = 0xFF4A3426)
{
    // The order of the optional arguments is pupil, then iris, the reverse of paintedPalette, and
    // a swap compiles because both are plain colours. Lantern passes a pupil and keeps the default
    // iris, while inkdot passes one pale colour for both so that its eyes show on a dark body. The
    // white of the eye is fixed here, so slink, which needs a yellow one, spells out its palette
    // in its row.
    return { .sclera = white,
        .iris = iris,
        .pupil = pupil,
        .background = night,
        .lid = face,
        .highlight = white,
        .rim = softRim,
        .face = face };
}

// Limbs of the procedural critters, in body radii.
constexpr LegSpec hoppingLegs { .hipX = 0.42, .hipY = 0.78, .length = 0.42, .thickness = 0.16, .foot = 0.2 };
// The rows that use these limb specs store their address and not a copy. They must stay at
// namespace scope: the table is a constant expression, which cannot hold the address of a local
// object, so moving one into a function would stop the build. It also means that an edit here
// reaches each row pointing at the object.
constexpr LegSpec stubbyLegs { .hipX = 0.38, .hipY = 0.82, .length = 0.26, .thickness = 0.14, .foot = 0.15 };
constexpr LegSpec cubLegs { .hipX = 0.4, .hipY = 0.6, .length = 0.3, .thickness = 0.2, .foot = 0.19 };
// Every field keeps its EarSpec default. Both slink and cocoa point at this one object, so a
// change made for the cat also changes the bear cub. To give one of them other ears, add a second
// EarSpec and point that row at it.
constexpr EarSpec pointedEars {};
constexpr TailSpec longTail {
    .rootAngle = 0.18,
    .rootDistance = 0.7,
    .length = 1.15,
    .thickness = 0.14,
    .tipRatio = 0.45,
    .restAngle = -0.9,
    .curl = 0.35,
    .behind = true,
    .outline = 0,
};
constexpr ArmSpec twigArms { .shoulderAngle = 0.12, .shoulder = 0.62, .length = 0.55, .restAngle = 0.9 };

// Slow, sleepy lids for the unimpressed face; quick ones for the tiny speck.
constexpr GestureDuration deadpanDurations[] = {
    { EyeGesture::blink, 1.3 },
    { EyeGesture::slowBlink, 1.4 },
    { EyeGesture::rollEyes, 1.25 },
};
// Read by gestureDuration, which compares gestures exactly. A double blink is not covered by the
// entry for blink, so it has its own here; deadpan lists no double blink and gets 1.0 for it. List
// a gesture once, because the first matching entry wins.
constexpr GestureDuration speckDurations[] = {
    { EyeGesture::blink, 0.8 },
    { EyeGesture::doubleBlink, 0.8 },
};

// A style that waits for its painted body: standard eyes on a plain body in the
// family's colour, so it draws safely until its pictures and limbs are designed.
constexpr EyeStyleSpec plainBody(Motion motion, Argb face, Body body = Body::circle)
{
    EyePalette palette = bodyPalette(face);
    // On a nearly white body the white of the eye would be the ink of the mouth and of a
    // shut eye's lid line; a warm dark rim draws them instead and rings the eyes.
    if (redOf(face) + greenOf(face) + blueOf(face) > 3 * 0xE8)
        palette.rim = 0xCC4A3A34;
    return { .motionStyle = motion, .mouthShape = Mouth::smile, .bodyShape = body, .palette = palette };
}

// Eyes on a painted body: the lids take the body's colour, the rim its line.
constexpr EyePalette paintedPalette(Argb face, Argb line, Argb iris, Argb pupil = 0xFF1A120C)
{
    // The order of the colours is face, line, iris, pupil. The face colour is used twice, for the
    // body and for the lids, and the line becomes the rim. Both callers, cat and themed, leave the
    // pupil out, so changing its default recolours the pupils of all the painted styles at once.
    return { .sclera = white,
        .iris = iris,
        .pupil = pupil,
        .background = night,
        .lid = face,
        .highlight = white,
        .rim = line,
        .face = face };
}

// The ginger cats: green eyes, a small smile.
constexpr Argb ginger = 0xFFF59A3C;
// The common base of the three marmalade styles. Marmalade replaces the green iris with a golden
// one, marmalade2 keeps the default, and marmalade4 takes a darker line and then changes the kind
// of eye. The body colour is not a parameter, so all three get ginger lids.
constexpr EyeStyleSpec cat(Argb line, Argb iris = 0xFF8DBE3A)
{
    // Separate from themed because it also sets the mouth scale and a larger iris, for which
    // themed has no parameters. The designators have to stay in the order in which EyeStyleSpec
    // declares its members, as C++ requires, so a new one cannot just be added at the end.
    return { .faceSize = 0.88,
        .motionStyle = Motion::walk,
        .irisFill = Fill::radial,
        .mouthShape = Mouth::smile,
        .eyeSize = 0.9,
        .mouthScale = 0.9,
        .irisSize = 1.3,
        .palette = paintedPalette(ginger, line, iris) };
}

// A style on one of the bodies drawn by their own vectors in fixed colours.
constexpr EyeStyleSpec themed(Motion motion, Argb face, Argb line, Argb iris, double eyeSize, double faceSize = 1.0)
{
    // Three colours and two sizes follow one another in the parameters, so a wrong order compiles:
    // they are face, line, iris, then eye size, then face size. A call ending in 0.75, 0.82, as
    // for aubergine, means eyes at 0.75 on a face at 0.82. Droplet gives one size, so its face
    // size stays 1.0. The radial iris and the smile are fixed here; a style that wants another
    // mouth has to change the returned spec, as puff3 does.
    return { .faceSize = faceSize,
        .motionStyle = motion,
        .irisFill = Fill::radial,
        .mouthShape = Mouth::smile,
        .eyeSize = eyeSize,
        .palette = paintedPalette(face, line, iris) };
}

// The spec with its face raised by `lift` face units (lowered when negative), so that a
// body reaching far above or below its eyes still sits in the middle of its frame.
constexpr EyeStyleSpec lifted(EyeStyleSpec spec, double lift)
{
    // The spec came in by value, so this changes a copy and the caller's spec stays as it was. The
    // lift is assigned and not added: in a nested call the outer value replaces the inner one.
    // Pine uses -1.5 and is lowered, peanut uses 1.5 and is raised, and the rest of the spec
    // passes through untouched.
    spec.lift = lift;
    return spec;
}

// Pairs a spec with the style it belongs to. Lookups go by position and do not read the style; it
// is there for the compile-time order check, which expects a member of exactly this name.
struct SpecRow {
    EyeStyle style;
    EyeStyleSpec spec;
};

// One row per style in enum order, so a row's position is its key. Fields a row does not mention
// keep the defaults of EyeStyleSpec, which means that changing a default changes every row that is
// silent about it. Googly is all defaults and is also the spec returned for unknown values, so it
// has to stay first. In the wrapped rows the calls run from the inside out: palette and sizes
// first, then the pictures, then the lift.
constexpr std::array<SpecRow, eyeStyleCount> rows { {
    { EyeStyle::googly, {} },
    { EyeStyle::minimal,
        { .irisFill = Fill::flat,
            .lidStyle = Lid::cover,
            .outlineWidth = 0,
            .highlights = 0,
            .scleraShade = 0,
            .palette = minimalPalette } },
    { EyeStyle::cartoon,
        { .irisFill = Fill::flat,
            .outlineWidth = 0.11,
            .highlights = 1,
            .highlightSize = 1.5,
            .scleraShade = 0,
            .palette = { .sclera = white,
                .iris = 0xFF43A047,
                .pupil = 0xFF101010,
                .background = 0xFFFFF3D6,
                .lid = 0xFFFFE2A8,
                .highlight = white,
                .rim = 0xFF101010 } } },
    // Almond eyes with a limbal ring, fine lashes and a shaded white.
    { EyeStyle::realistic,
        { .eyeShape = Shape::almond,
            .irisFill = Fill::streaks,
            .lidStyle = Lid::cover,
            .eyeAspect = 0.72,
            .outlineWidth = 0.02,
            .irisRing = 0.12,
            .highlights = 1,
            .highlightSize = 0.8,
            .scleraShade = 0.22,
            .lashCount = 5,
            .lashLength = 0.12,
            .irisSize = 0.9,
            .palette = { .sclera = 0xFFF7F3EE,
                .iris = 0xFF5D7A3A,
                .pupil = 0xFF0B0B0B,
                .background = 0xFFE9C9A8,
                .lid = 0xFFD9B08C,
                .highlight = white,
                .rim = 0x59000000 } } },
    // Tall glassy eyes, four sparkles, winged lashes and a blush.
    { EyeStyle::animeShoujo,
        { .eyeShape = Shape::oval,
            .irisFill = Fill::glass,
            .mouthShape = Mouth::smile,
            .lidStyle = Lid::cover,
            .eyeAspect = 1.25,
            .restBlush = 0.35,
            .outlineWidth = 0.06,
            .liner = 1.6,
            .highlights = 4,
            .highlightSize = 1.3,
            .scleraShade = 0.05,
            .lashCount = 3,
            .lashLength = 0.22,
            .winged = 0.6,
            .irisSize = 1.15,
            .browStyle = Brow::slim,
            .palette = { .sclera = white,
                .iris = 0xFFD36BA6,
                .pupil = 0xFF3B1032,
                .background = 0xFFFFE4EE,
                .lid = 0xFFFFD6E4,
                .highlight = white,
                .rim = 0xFF3B1032 } } },
    // Oversized glossy eyes on a slightly bigger face.
    { EyeStyle::animeChibi,
        { .eyeShape = Shape::oval,
            .faceSize = 1.05,
            .mouthShape = Mouth::smile,
            .eyeAspect = 1.35,
            .eyeSize = 1.15,
            .restBlush = 0.5,
            .outlineWidth = 0.08,
            .liner = 1.2,
            .highlights = 2,
            .highlightSize = 1.6,
            .scleraShade = 0.04,
            .irisSize = 1.25,
            .palette = { .sclera = white,
                .iris = 0xFF7B4A2E,
                .pupil = 0xFF24130A,
                .background = 0xFFFFF1E0,
                .lid = 0xFFFFE0C4,
                .highlight = white,
                .rim = 0xFF24130A } } },
    // Narrow, slanted, fiery eyes with heavy liner and bold brows.
    { EyeStyle::animeShonen,
        { .eyeShape = Shape::almond,
            .irisFill = Fill::streaks,
            .eyeAngle = 0.12,
            .mouthShape = Mouth::smirk,
            .lidStyle = Lid::cover,
            .eyeAspect = 0.78,
            .outlineWidth = 0.09,
            .liner = 1.8,
            .irisRing = 0.1,
            .highlights = 1,
            .highlightSize = 0.9,
            .scleraShade = 0.06,
            .browStyle = Brow::bold,
            .palette = { .sclera = white,
                .iris = 0xFFE65100,
                .pupil = 0xFF1A0A00,
                .background = 0xFFFFF0DC,
                .lid = 0xFFF5D7B5,
                .highlight = white,
                .rim = 0xFF1A0A00 } } },
    // Solid black ink on cream: the look is the palette, so it always comes with it.
    { EyeStyle::inked,
        { .irisFill = Fill::flat,
            .outlineWidth = 0.14,
            .liner = 1.0,
            .forcesPalette = true,
            .highlights = 1,
            .scleraShade = 0,
            .browStyle = Brow::straight,
            .palette = { .sclera = 0xFFFDFBF5,
                .iris = 0xFF1A1A1A,
                .pupil = 0xFF000000,
                .background = 0xFFF4EFE3,
                .lid = 0xFFF4EFE3,
                .highlight = white,
                .rim = 0xFF000000 } } },
    // Hexagon visor eyes: reticle rings, a ring pupil, a display overlay and a cyan glow.
    { EyeStyle::animeMecha,
        { .eyeShape = Shape::hexagon,
            .pupilShape = Pupil::ring,
            .irisFill = Fill::rings,
            .lidStyle = Lid::fold,
            .overlay = Overlay::hud,
            .outlineWidth = 0.06,
            .forcesPalette = true,
            .irisRing = 0.08,
            .highlights = 1,
            .rimGlow = 0.12,
            .scleraShade = 0,
            .palette = { .sclera = 0xFF0E1A24,
                .iris = 0xFF29B6F6,
                .pupil = 0xFFE1F5FE,
                .background = 0xFF0A1118,
                .lid = 0xFF1C2A36,
                .highlight = 0xFF80D8FF,
                .rim = 0xFF29B6F6 } } },
    { EyeStyle::pixel,
        { .pupilShape = Pupil::square,
            .irisFill = Fill::flat,
            .lidStyle = Lid::cover,
            .outlineWidth = 0.1,
            .highlights = 1,
            .highlightSize = 1.2,
            .pixels = 10,
            .scleraShade = 0,
            .palette = { .sclera = 0xFFF8F8F8,
                .iris = 0xFF3F51B5,
                .pupil = 0xFF101018,
                .background = 0xFF5C94FC,
                .lid = 0xFF5C94FC,
                .highlight = white,
                .rim = 0xFF101018 } } },
    // Phosphor green on a dark tube, with the screen's scanlines and glow.
    { EyeStyle::retroCrt,
        { .eyeShape = Shape::rounded,
            .irisFill = Fill::flat,
            .overlay = Overlay::crt,
            .outlineWidth = 0.05,
            .forcesPalette = true,
            .highlights = 1,
            .rimGlow = 0.18,
            .scleraShade = 0.3,
            .palette = { .sclera = 0xFF0B1F0E,
                .iris = 0xFF39FF14,
                .pupil = 0xFF062B0A,
                .background = 0xFF050A06,
                .lid = 0xFF0B1F0E,
                .highlight = 0xFFB9FFB0,
                .rim = 0xFF39FF14 } } },
    // Only glowing lines: dark whites, a ring pupil and a wide rim glow.
    { EyeStyle::neonOutline,
        { .pupilShape = Pupil::ring,
            .irisFill = Fill::flat,
            .lidStyle = Lid::cover,
            .outlineWidth = 0.1,
            .forcesPalette = true,
            .highlights = 1,
            .rimGlow = 0.3,
            .scleraShade = 0,
            .palette = { .sclera = 0xFF14001F,
                .iris = 0xFFFF2BD6,
                .pupil = 0xFF14001F,
                .background = 0xFF0B0014,
                .lid = 0xFF0B0014,
                .highlight = 0xFF7DF9FF,
                .rim = 0xFF00F0FF } } },
    { EyeStyle::cyberpunk,
        { .eyeShape = Shape::almond,
            .pupilShape = Pupil::cross,
            .irisFill = Fill::scanlines,
            .eyeAngle = 0.08,
            .overlay = Overlay::glitch,
            .eyeAspect = 0.85,
            .outlineWidth = 0.05,
            .liner = 1.4,
            .highlights = 1,
            .rimGlow = 0.15,
            .scleraShade = 0.1,
            .palette = { .sclera = 0xFF1A1026,
                .iris = 0xFFFFE600,
                .pupil = 0xFF120A1C,
                .background = 0xFF1A0F2E,
                .lid = 0xFF2A1846,
                .highlight = 0xFF00FFF0,
                .rim = 0xFFFF2E88 } } },
    // Copper cog irises in heavy brass rims with rivets.
    { EyeStyle::steampunk,
        { .pupilShape = Pupil::flower,
            .irisFill = Fill::sunburst,
            .lidStyle = Lid::cover,
            .overlay = Overlay::rivets,
            .outlineWidth = 0.12,
            .irisRing = 0.18,
            .highlights = 1,
            .scleraShade = 0.25,
            .palette = { .sclera = 0xFFF3E3C3,
                .iris = 0xFFB87333,
                .pupil = 0xFF2B1B0E,
                .background = 0xFF3B2A1C,
                .lid = 0xFF6B4A2B,
                .highlight = 0xFFFFE9B0,
                .rim = 0xFF8C6A2F,
                .face = 0xFF5A4330 } } },
    { EyeStyle::galaxy,
        { .irisFill = Fill::galaxy,
            .overlay = Overlay::twinkle,
            .forcesPalette = true,
            .highlights = 3,
            .highlightSize = 0.7,
            .rimGlow = 0.1,
            .scleraShade = 0.2,
            .irisSize = 1.2,
            .palette = { .sclera = 0xFF140A2E,
                .iris = 0xFF7C4DFF,
                .pupil = 0xFF05020F,
                .background = 0xFF0B0620,
                .lid = 0xFF0B0620,
                .highlight = 0xFFE9E4FF,
                .rim = 0xFF3A2A78 } } },
    // Lemon-shaped, tilted up at the outer corners; a slit pupil in a huge flecked iris.
    { EyeStyle::catEye,
        { .eyeShape = Shape::lemon,
            .pupilShape = Pupil::slit,
            .irisFill = Fill::flecks,
            .eyeAngle = 0.18,
            .lidStyle = Lid::cover,
            .eyeAspect = 0.85,
            .outlineWidth = 0.06,
            .liner = 1.2,
            .highlights = 1,
            .scleraShade = 0.15,
            .irisSize = 1.3,
            .palette = { .sclera = 0xFFE7E3C8,
                .iris = 0xFFC6D83A,
                .pupil = 0xFF0A0A05,
                .background = 0xFF2E2A26,
                .lid = 0xFF2E2A26,
                .highlight = white,
                .rim = 0xFF151310 } } },
    { EyeStyle::pencil,
        { .irisFill = Fill::hatch,
            .overlay = Overlay::sketch,
            .outlineWidth = 0.05,
            .highlights = 1,
            .scleraShade = 0,
            .palette = { .sclera = 0xFFFAF8F2,
                .iris = 0xFF6E6E6E,
                .pupil = 0xFF2B2B2B,
                .background = 0xFFF2EFE6,
                .lid = 0xFFF2EFE6,
                .highlight = white,
                .rim = 0xFF4A4A4A } } },
    { EyeStyle::painting,
        { .irisFill = Fill::streaks,
            .overlay = Overlay::grain,
            .outlineWidth = 0.03,
            .highlights = 1,
            .scleraShade = 0.2,
            .palette = { .sclera = 0xFFF6EEDC,
                .iris = 0xFF3E7CB1,
                .pupil = 0xFF1D1A16,
                .background = 0xFFD9C7A1,
                .lid = 0xFFCDB68C,
                .highlight = 0xFFFFF8E7,
                .rim = 0x40201810 } } },
    // Swirling blue irises, yellow stars over them.
    { EyeStyle::starryNight,
        { .irisFill = Fill::swirl,
            .overlay = Overlay::starry,
            .outlineWidth = 0.04,
            .highlights = 1,
            .scleraShade = 0.12,
            .irisSize = 1.1,
            .palette = { .sclera = 0xFFF1E9C6,
                .iris = 0xFF2851A3,
                .pupil = 0xFF0D1B3D,
                .background = 0xFF12244F,
                .lid = 0xFF1B3169,
                .highlight = 0xFFF9D85A,
                .rim = 0xFF0D1B3D } } },
    { EyeStyle::starStruck,
        { .pupilShape = Pupil::star,
            .mouthShape = Mouth::grin,
            .overlay = Overlay::twinkle,
            .highlights = 2,
            .highlightSize = 1.2,
            .irisSize = 1.1,
            .palette = { .sclera = white,
                .iris = 0xFFFFC107,
                .pupil = 0xFFE65100,
                .background = 0xFF2B1E4A,
                .lid = 0xFF2B1E4A,
                .highlight = white,
                .rim = softRim } } },
    { EyeStyle::sweetheart,
        { .pupilShape = Pupil::heart,
            .mouthShape = Mouth::smile,
            .restBlush = 0.6,
            .highlights = 2,
            .lashCount = 3,
            .lashLength = 0.16,
            .palette = { .sclera = white,
                .iris = 0xFFE91E63,
                .pupil = 0xFF7A0A33,
                .background = 0xFFFFE3EC,
                .lid = 0xFFFFD0DE,
                .highlight = white,
                .rim = 0xFF7A0A33 } } },
    // Squat, lidded eyes, a small dull iris, no shine, a straight mouth and brows.
    { EyeStyle::deadpan,
        { .gestureDurations = deadpanDurations,
            .irisFill = Fill::flat,
            .lidStyle = Lid::cover,
            .eyeAspect = 0.55,
            .outlineWidth = 0.08,
            .highlights = 0,
            .scleraShade = 0,
            .irisSize = 0.75,
            .browStyle = Brow::straight,
            .palette = { .sclera = 0xFFEDEDED,
                .iris = 0xFF555555,
                .pupil = 0xFF111111,
                .background = 0xFFBFC5C9,
                .lid = 0xFFAEB5BA,
                .highlight = white,
                .rim = 0xFF333333 } } },
    { EyeStyle::storybook,
        { .eyeShape = Shape::oval,
            .irisFill = Fill::flat,
            .mouthShape = Mouth::smile,
            .eyeAspect = 1.15,
            .restBlush = 0.45,
            .outlineWidth = 0.07,
            .liner = 0.8,
            .highlights = 1,
            .highlightSize = 1.4,
            .scleraShade = 0.05,
            .browStyle = Brow::arched,
            .palette = { .sclera = 0xFFFFFBF0,
                .iris = 0xFF5B8C5A,
                .pupil = 0xFF2C2418,
                .background = 0xFFF7E8C8,
                .lid = 0xFFEBD3A6,
                .highlight = white,
                .rim = 0xFF3E3226 } } },
    { EyeStyle::opal,
        { .irisFill = Fill::rainbow,
            .highlights = 2,
            .rimGlow = 0.06,
            .scleraShade = 0.12,
            .irisSize = 1.1,
            .palette = { .sclera = 0xFFF4F8FB,
                .iris = 0xFF8FD3E8,
                .pupil = 0xFF24364A,
                .background = 0xFF2A3342,
                .lid = 0xFF2A3342,
                .highlight = white,
                .rim = 0x33FFFFFF } } },
    { EyeStyle::chrome,
        { .irisFill = Fill::chrome,
            .outlineWidth = 0.05,
            .forcesPalette = true,
            .irisRing = 0.06,
            .highlights = 2,
            .highlightSize = 1.1,
            .scleraShade = 0.35,
            .palette = { .sclera = 0xFFDDE3E8,
                .iris = 0xFFA7B4BF,
                .pupil = 0xFF1F262C,
                .background = 0xFF3A4148,
                .lid = 0xFF596470,
                .highlight = white,
                .rim = 0xFF2A3138 } } },
    // Near-black whites, an iris that fills the eye and a bioluminescent glow in drifting snow.
    { EyeStyle::abyss,
        { .overlay = Overlay::dust,
            .forcesPalette = true,
            .highlights = 1,
            .highlightSize = 0.6,
            .rimGlow = 0.22,
            .scleraShade = 0.5,
            .irisSize = 1.45,
            .palette = { .sclera = 0xFF061826,
                .iris = 0xFF00C2B8,
                .pupil = 0xFF000508,
                .background = 0xFF020B14,
                .lid = 0xFF041420,
                .highlight = 0xFF9BFFF6,
                .rim = 0xFF00C2B8 } } },
    // The critters: flat or bead eyes on a plain body.
    { EyeStyle::inkdot,
        { .eyeKind = Kind::bead,
            .motionStyle = Motion::hop,
            .bodyShape = Body::drop,
            .highlights = 1,
            .palette = bodyPalette(0xFF26304A, 0xFFF5F2EA, 0xFFF5F2EA) } },
    { EyeStyle::lantern,
        { .eyeKind = Kind::flat,
            .bobAmount = 0.06,
            .bobRate = 0.5,
            .motionStyle = Motion::floating,
            .flatPupil = FlatPupil::dot,
            .mouthShape = Mouth::smile,
            .restBlush = 0.3,
            .rimGlow = 0.2,
            .palette = bodyPalette(0xFFFFB347, 0xFF4A2A0A) } },
    { EyeStyle::orchid,
        { .eyeKind = Kind::flat,
            .bodyWaveRate = 0.3,
            .motionStyle = Motion::glide,
            .flatPupil = FlatPupil::cat,
            .bodyShape = Body::blob,
            .palette = bodyPalette(0xFFD77FD0, 0xFF3A1038) } },
    { EyeStyle::tangerine,
        { .eyeKind = Kind::bead,
            .motionStyle = Motion::hop,
            .mouthShape = Mouth::smile,
            .restBlush = 0.25,
            .palette = bodyPalette(0xFFFF8C1A, 0xFF2A1300) } },
    { EyeStyle::frogling,
        { .eyeKind = Kind::flat,
            .legs = &hoppingLegs,
            .motionStyle = Motion::hop,
            .flatPupil = FlatPupil::circle,
            .mouthShape = Mouth::wide,
            .eyeSize = 1.1,
            .bodyShape = Body::blob,
            .palette = bodyPalette(0xFF7CC46A, 0xFF102A0C) } },
    { EyeStyle::pip,
        { .eyeKind = Kind::bead,
            .faceSize = 0.85,
            .motionStyle = Motion::hop,
            .bodyShape = Body::drop,
            .palette = bodyPalette(0xFFF6D365, 0xFF2A1E05) } },
    { EyeStyle::slink,
        { .eyeKind = Kind::flat,
            .ears = &pointedEars,
            .tail = &longTail,
            .flatPupil = FlatPupil::cat,
            .mouthShape = Mouth::smirk,
            .bodyShape = Body::cat,
            .crownHeight = 0.95,
            .palette = { .sclera = 0xFFE8D44D,
                .iris = 0xFFE8D44D,
                .pupil = 0xFF0A0A0A,
                .background = night,
                .lid = 0xFF3A3A46,
                .highlight = white,
                .rim = 0xFF0A0A0A,
                .face = 0xFF3A3A46 } } },
    { EyeStyle::speck,
        { .eyeKind = Kind::bead,
            .bobAmount = 0.08,
            .bobRate = 0.7,
            .faceSize = 0.7,
            .gestureDurations = speckDurations,
            .motionStyle = Motion::floating,
            .highlights = 1,
            .palette = bodyPalette(0xFFB0BEC5, 0xFF1C262B) } },
    { EyeStyle::nutmeg,
        { .eyeKind = Kind::bead,
            .legs = &stubbyLegs,
            .bodyShape = Body::drop,
            .palette = bodyPalette(0xFF8D5A3B, 0xFF140A04) } },
    { EyeStyle::mochi,
        { .eyeKind = Kind::flat,
            .motionStyle = Motion::hop,
            .flatPupil = FlatPupil::dot,
            .mouthShape = Mouth::smile,
            .bodyShape = Body::blob,
            .restBlush = 0.6,
            .palette = bodyPalette(0xFFFFF3F0, 0xFF2A1A1A) } },
    { EyeStyle::slimeling,
        { .eyeKind = Kind::bead,
            .bodyWaveRate = 0.6,
            .motionStyle = Motion::glide,
            .mouthShape = Mouth::oh,
            .bodyShape = Body::blob,
            .highlights = 2,
            .palette = bodyPalette(0xFF7FE0A0, 0xFF0C2A16) } },
    { EyeStyle::sprout,
        { .eyeKind = Kind::flat,
            .arms = &twigArms,
            .flatPupil = FlatPupil::acorn,
            .mouthShape = Mouth::smile,
            .bodyShape = Body::drop,
            .palette = bodyPalette(0xFFA5D66F, 0xFF1C2A0C) } },
    { EyeStyle::cocoa,
        { .eyeKind = Kind::bead,
            .legs = &cubLegs,
            .ears = &pointedEars,
            .mouthShape = Mouth::smile,
            .bodyShape = Body::skull,
            .restBlush = 0.2,
            .crownHeight = 0.9,
            .palette = bodyPalette(0xFF6B4632, 0xFF120904) } },
    { EyeStyle::spectre,
        { .eyeKind = Kind::flat,
            .bodyWaveRate = 0.5,
            .bobAmount = 0.1,
            .bobRate = 0.4,
            .motionStyle = Motion::floating,
            .flatPupil = FlatPupil::dot,
            .mouthShape = Mouth::oh,
            .bodyShape = Body::ghost,
            .palette = bodyPalette(0xFFF3F1FA, 0xFF1A1626) } },
    // The painted families, on plain bodies until their pictures exist.
    { EyeStyle::chick, textured(themed(Motion::hop, 0xFFFFD54F, 0xFFB47B22, 0xFF4A3426, 1.0, 0.9), chick::whole) },
    { EyeStyle::chick2,
        textured(themed(Motion::hop, 0xFFFFD54F, 0xFFB47B22, 0xFF4A3426, 1.0, 0.9), chick::bare, chick::pieces) },
    { EyeStyle::chick3,
        textured(themed(Motion::hop, 0xFFFFC233, 0xFFA4661A, 0xFF6A3A1A, 1.0, 0.9), chick::flapper, chick::flapperPieces) },
    { EyeStyle::onigiri, lifted(textured(themed(Motion::hop, 0xFFF7F4EC, 0xFF3A3430, 0xFF3A3430, 0.75, 0.88), onigiri::whole), -0.3) },
    { EyeStyle::onigiri2, lifted(textured(themed(Motion::walk, 0xFFF7F4EC, 0xFF3A3430, 0xFF5A3A2A, 0.75, 0.88), onigiri::bare, onigiri::pieces), -0.6) },
    { EyeStyle::marmalade, textured(cat(0xFF7A3812, 0xFFE0A526), marmalade::whole) },
    { EyeStyle::marmalade2, textured(cat(0xFF7A3812), marmalade::bare, marmalade::pieces) },
    { EyeStyle::marmalade4,
        textured(
            [] {
                // The spec is patched in a lambda called on the spot, because cat has no
                // parameters for the fields below. The lambda has to remain a constant expression,
                // as the whole table is one, so it can call constexpr functions but nothing that
                // needs run time.
                EyeStyleSpec spec = cat(0xFF2A1B14);
                // The kind and the pointer below belong together: the kind selects keyed eyes and
                // the pointer names their shape data. This is the one row that uses this kind, so
                // when copying it for another style, copy both lines.
                spec.eyeKind = Kind::keyed;
                // Stores an address, so keyedEye has to be an object with static storage that
                // outlives every use of the table. An edit to keyedEye takes effect here without
                // touching this row.
                spec.keyed = &keyedEye;
                return spec;
            }(),
            marmalade::inked, marmalade::inkedPieces) },
    { EyeStyle::droplet, textured(themed(Motion::hop, 0xFF71D4FB, 0xFF01195D, 0xFF1565C0, 1.0), droplet::curled) },
    { EyeStyle::droplet2, textured(themed(Motion::hop, 0xFF5CC4F2, 0xFF0A3A6E, 0xFF0D47A1, 0.8, 0.85), droplet::glossy) },
    { EyeStyle::valentine, textured(themed(Motion::hop, 0xFFFA7898, 0xFF39101C, 0xFF5A1F2E, 0.9, 0.8), valentine::heart) },
    { EyeStyle::valentine2,
        textured(themed(Motion::walk, 0xFFE8304E, 0xFF4A0A18, 0xFF5A1F2E, 0.85, 0.85), valentine::red, valentine::redLimbs) },
    { EyeStyle::valentine3,
        textured(themed(Motion::walk, 0xFFF78FB3, 0xFF5A1A30, 0xFF8A3A5A, 0.85, 0.85), valentine::pink, valentine::pinkLimbs) },
    // Button eyes on the plush heart.
    { EyeStyle::valentine4,
        textured(
            [] {
                // Shares its picture, body colour, line colour and face size with valentine; what
                // differs is the darker iris, eyes at 0.75 in place of 0.9, and the three fields
                // set below. A change to the heart picture therefore shows in both styles, and a
                // new body colour has to be entered in both rows.
                EyeStyleSpec spec = themed(Motion::hop, 0xFFFA7898, 0xFF39101C, 0xFF2A1418, 0.75, 0.8);
                spec.eyeKind = Kind::bead;
                spec.highlights = 1;
                // Valentine leaves its blush at the default, so the rosy cheeks promised by this
                // style's description come from this value and not from the shared heart picture.
                spec.restBlush = 0.5;
                return spec;
            }(),
            valentine::heart) },
    { EyeStyle::twinkle, textured(themed(Motion::floating, 0xFFFFE62B, 0xFF291700, 0xFF6B4A12, 0.8, 0.8), twinkle::star) },
    { EyeStyle::twinkle2, textured(themed(Motion::floating, 0xFFFFC928, 0xFF4A2A06, 0xFF8A5A10, 0.8, 0.85), twinkle::painted) },
    // Low, sleepy eyes under a nightcap.
    { EyeStyle::twinkle3,
        textured(
            [] {
                // The ready spec is changed before it goes to textured, so the changes travel with
                // it. Setting fields on a finished row is not possible, because the table is
                // constant.
                EyeStyleSpec spec = themed(Motion::floating, 0xFFFFF0A0, 0xFF4A3A1E, 0xFF4A64C8, 0.8, 0.85);
                // Flattens the eye to give the sleepy look, and also feeds gestureTimeScale. With
                // fold or contour lids 0.62 becomes 0.62 * 1.74, about 1.08, and the time scale is
                // about 1.07; with other lids it stays at 1.0.
                spec.eyeAspect = 0.62;
                spec.restBlush = 0.35;
                return spec;
            }(),
            twinkle::sleepy) },
    { EyeStyle::dino, textured(themed(Motion::walk, 0xFF6CC04A, 0xFF1F4A18, 0xFF5A3A1A, 0.85, 0.88), dino::whole) },
    { EyeStyle::dino2,
        textured(themed(Motion::walk, 0xFF5DC98A, 0xFF164A30, 0xFFB06A1A, 0.85, 0.88), dino::plated, dino::platedPieces) },
    { EyeStyle::dino3,
        textured(themed(Motion::walk, 0xFF5AA8E8, 0xFF14305A, 0xFF2A4A8A, 0.85, 0.88), dino::spiked, dino::spikedPieces) },
    { EyeStyle::dino4,
        textured(themed(Motion::walk, 0xFFB48AE8, 0xFF3A2266, 0xFF6A3AA8, 0.85, 0.88), dino::rounded, dino::roundedPieces) },
    { EyeStyle::puff, textured(themed(Motion::floating, 0xFFEDFAFF, 0xFF0A2E60, 0xFF2F80C8, 0.8, 0.85), puff::cloud) },
    { EyeStyle::puff2, textured(themed(Motion::floating, 0xFFF6F2FF, 0xFF4E4680, 0xFF7A6AC8, 0.8, 0.85), puff::painted) },
    // A glum grey cloud: low lids and a frown.
    { EyeStyle::puff3,
        textured(
            [] {
                // The greyer face colour is passed to themed and so reaches the lids as well as
                // the body. Setting only one of them afterwards would make a closed lid stand out
                // against the cloud.
                EyeStyleSpec spec = themed(Motion::floating, 0xFFAAB8C8, 0xFF26323F, 0xFF3E5C7E, 0.8, 0.85);
                // Replaces the smile that themed puts into each spec it returns. Without this line
                // the rain cloud would smile.
                spec.mouthShape = Mouth::frown;
                // A milder flattening than the 0.62 of the sleepy styles. In gestureTimeScale it
                // counts as 1.0 with most lids, but with fold or contour lids 0.8 * 1.74 is about
                // 1.39 and the result is about 1.32.
                spec.eyeAspect = 0.8;
                return spec;
            }(),
            puff::rainy) },
    { EyeStyle::toast, textured(themed(Motion::hop, 0xFFF0BE6A, 0xFF3E1E0A, 0xFF5A3A1A, 0.8, 0.88), toast::golden) },
    { EyeStyle::toast2, textured(themed(Motion::hop, 0xFFF6E2B8, 0xFF3E1E0A, 0xFF7A2A2A, 0.8, 0.88), toast::painted) },
    { EyeStyle::gem, textured(themed(Motion::glide, 0xFF36C8B8, 0xFF083838, 0xFF0E5A5A, 0.75, 0.88), gem::faceted) },
    { EyeStyle::gem2, textured(themed(Motion::glide, 0xFFE8559E, 0xFF4A0A2E, 0xFF7A1450, 0.75, 0.88), gem::painted) },
    { EyeStyle::pine, lifted(textured(themed(Motion::hop, 0xFF3E9A5A, 0xFF0E2E1A, 0xFF4A2E16, 0.75, 0.8), pine::whole), -1.5) },
    { EyeStyle::pine2, lifted(textured(themed(Motion::walk, 0xFF3E9A5A, 0xFF0E2E1A, 0xFF4A2E16, 0.75, 0.8), pine::bare, pine::pieces), -1.5) },
    { EyeStyle::bumble, lifted(textured(themed(Motion::floating, 0xFFF6B02A, 0xFF2A1C0A, 0xFF3A2A1A, 0.85, 0.88), bumble::whole), -0.3) },
    { EyeStyle::bumble2, lifted(textured(themed(Motion::floating, 0xFFFFCC2E, 0xFF2A1C0A, 0xFF6A4A1A, 0.85, 0.88), bumble::bare, bumble::pieces), -0.3) },
    // A sleepy moon: low eyes.
    { EyeStyle::crescent, lifted(textured(
            [] {
                // The moon's spec is built and flattened here, passed to textured, and then
                // lowered by 1.8 in the outer call. Crescent2 uses the same lift with the same eye
                // and face sizes, so a change in the placement of one usually has to be looked at
                // in the other.
                EyeStyleSpec spec = themed(Motion::floating, 0xFFE8ECF6, 0xFF2A3048, 0xFF4A5A8A, 0.75, 0.85);
                // The same aspect as twinkle3, written out in each row; there is no shared
                // constant, so tuning the sleepy look means changing both places.
                spec.eyeAspect = 0.62;
                return spec;
            }(),
            crescent::whole), -1.8) },
    { EyeStyle::crescent2, lifted(textured(themed(Motion::walk, 0xFFFFE68E, 0xFF4A3A14, 0xFF3A4A8A, 0.75, 0.85), crescent::bare, crescent::pieces), -1.8) },
    { EyeStyle::mallow, lifted(textured(
            [] {
                // The pale pink given as the face also colours the lids. Eyes at 0.7 are a little
                // smaller than the 0.75 of mallow2, while the face size and the lift of 0.6 are
                // the same for both.
                EyeStyleSpec spec = themed(Motion::hop, 0xFFFCE2EA, 0xFF6A3A4A, 0xFF5A2A3A, 0.7, 0.88);
                // Set on the copy because themed has no blush parameter. Mallow2 does not go
                // through this lambda and keeps the default blush.
                spec.restBlush = 0.5;
                return spec;
            }(),
            mallow::whole), 0.6) },
    { EyeStyle::mallow2, lifted(textured(themed(Motion::walk, 0xFFFFF6E6, 0xFF5A4636, 0xFF5A3A2A, 0.75, 0.88), mallow::bare, mallow::pieces), 0.6) },
    { EyeStyle::peanut, lifted(textured(themed(Motion::walk, 0xFFDDB47A, 0xFF5A3A18, 0xFF3A2410, 0.75, 0.85), peanut::whole), 1.5) },
    { EyeStyle::peanut2, lifted(textured(themed(Motion::walk, 0xFFDDB47A, 0xFF5A3A18, 0xFF2E5A8A, 0.75, 0.85), peanut::armed, peanut::armedPieces), 1.5) },
    { EyeStyle::peanut3, lifted(textured(
            themed(Motion::walk, 0xFFDDB47A, 0xFF5A3A18, 0xFF3A7A3A, 0.75, 0.85), peanut::waving, peanut::wavingPieces), 1.6) },
    { EyeStyle::leaf, textured(themed(Motion::glide, 0xFF8CCB3E, 0xFF1E3A0E, 0xFF5A3A1A, 0.8, 0.82), leaf::whole) },
    { EyeStyle::leaf2, lifted(textured(themed(Motion::walk, 0xFF5FB84A, 0xFF143A14, 0xFF3A5A1A, 0.8, 0.82), leaf::bare, leaf::pieces), -0.4) },
    { EyeStyle::aubergine, lifted(textured(themed(Motion::walk, 0xFF6E3B8C, 0xFF1E0A2E, 0xFF3A1A52, 0.75, 0.82), aubergine::whole), -0.45) },
    { EyeStyle::aubergine2, lifted(textured(
            themed(Motion::walk, 0xFF6E3B8C, 0xFF1E0A2E, 0xFF4E9A3A, 0.75, 0.82), aubergine::bare, aubergine::pieces), -0.45) },
    { EyeStyle::cactus2, lifted(textured(themed(Motion::hop, 0xFF5DAE4A, 0xFF0E2A0E, 0xFF3A2A1A, 0.8, 0.78), cactus::tall, cactus::pieces), 1.0) },
    { EyeStyle::cactus, lifted(textured(themed(Motion::hop, 0xFF5DAE4A, 0xFF0E2A0E, 0xFF3A2A1A, 0.8, 0.85), cactus::round), 0.8) },
    { EyeStyle::saucer, lifted(textured(themed(Motion::glide, 0xFFA6E8F2, 0xFF1A2A3A, 0xFF2A5A8A, 0.75, 0.85), saucer::whole), 0.8) },
    { EyeStyle::saucer2,
        textured(themed(Motion::glide, 0xFFA6E8F2, 0xFF1A2A3A, 0xFF3A8A3A, 0.75, 0.85), saucer::bare, saucer::pieces) },
    { EyeStyle::boo, textured(themed(Motion::floating, 0xFFF8F7F3, 0xFF101111, 0xFF2A2A33, 0.8, 0.75), boo::ghost) },
    { EyeStyle::boo2, textured(themed(Motion::floating, 0xFFF7F6FA, 0xFF14141C, 0xFF3A3A48, 0.85, 0.85), boo::painted, boo::pieces) },
    // The shy ghost: small bead eyes and rosy cheeks.
    { EyeStyle::boo3,
        textured(
            [] {
                // Uses the same picture, colours and face size as boo, with eyes at 0.7 in place
                // of 0.8. The two styles differ just in their eyes, mouth and cheeks, so editing
                // the ghost picture changes both of them.
                EyeStyleSpec spec = themed(Motion::floating, 0xFFF8F7F3, 0xFF101111, 0xFF2A2A33, 0.7, 0.75);
                // Themed leaves the eye kind at its default but still sets a radial iris and its
                // colour. Those values stay in the spec when the kind becomes bead, so do not take
                // their presence as a sign of how the eyes are drawn.
                spec.eyeKind = Kind::bead;
                spec.highlights = 1;
                // Takes the place of the smile from themed. Boo keeps that smile, so the mouth is
                // one of the features that tell the two ghosts apart.
                spec.mouthShape = Mouth::oh;
                spec.restBlush = 0.7;
                return spec;
            }(),
            boo::ghost) },
    // The user's own shape, with bead eyes unless the shape asks for flat ones.
    { EyeStyle::custom,
        { .eyeKind = Kind::bead, .custom = true, .mouthShape = Mouth::smile, .palette = bodyPalette(0xFFFFD9A0) } },
} };

// Protects styleSpec, which indexes by position. The table of names in eye_style.cpp has the same
// check, so a new style needs an enumerator, a higher eyeStyleCount and a row in both tables. Two
// rows in the wrong order fail here; without the check a style would quietly be drawn with its
// neighbour's spec.
static_assert(rowsFollowStyleOrder(rows));

}

// Gives a factor that grows with the height of the eye and is never below 1 for ordinary aspects.
// Shoujo has cover lids and an aspect of 1.25, so s is 1.25 and the result is about 1.21. Deadpan,
// at 0.55 with cover lids, stays at 1.0.
double EyeStyleSpec::gestureTimeScale() const
{
    const bool lidsInOutline = lidStyle == LidStyle::fold || lidStyle == LidStyle::contour;
    // For these two lid styles the aspect is scaled up before the comparison, so the factor starts
    // to rise from an aspect of about 0.575, where the product reaches 1, and not from 1. An
    // aspect of 1 then gives 1.74 to the power 0.84, about 1.59.
    const double s = lidsInOutline ? eyeAspect * 1.74 : eyeAspect;
    // The two branches meet without a jump, since 1 to any power is 1. The exponent below 1 makes
    // the factor grow more slowly than the eye: doubling s multiplies it by about 1.79. Squat eyes
    // are held at 1.0 and do not get a factor below it.
    return s <= 1 ? 1.0 : std::pow(s, 0.84);
}

// Looks up this style's own factor for one gesture. It does not include gestureTimeScale, which
// depends on the eye's shape and not on the gesture; the two are separate values.
double EyeStyleSpec::gestureDuration(EyeGesture gesture) const
{
    // A plain search is enough for lists of two or three entries. Deadpan gives 1.3 for a blink
    // and 1.25 for rolling its eyes, and speck gives 0.8 for a double blink.
    for (const GestureDuration& entry : gestureDurations) {
        if (entry.gesture == gesture)
            return entry.factor;
    }
    // Reached for a gesture that is not listed, and for styles that name no durations and so have
    // nothing to search. The neutral 1.0 lets a style list just its exceptions.
    return 1.0;
}

// Returns a reference into the constant table, so no spec is copied and the reference stays good
// for the whole program. Callers that want a variation have to copy the spec and change the copy,
// as lifted does.
const EyeStyleSpec& styleSpec(EyeStyle style)
{
    const auto index = static_cast<std::size_t>(style);
    // A value past the end gives the googly spec. rowOf in eye_style.cpp falls back to the same
    // index, so an unknown style has a name and a look that match; change the two together.
    return rows[index < rows.size() ? index : 0].spec;
}

}
