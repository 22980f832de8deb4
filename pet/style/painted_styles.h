/*
 * Builds, at compile time, the constant EyeStyleSpec of each painted style. A style starts as a
 * Look holding its colours, eye settings, motion and face placement; spec() joins that with a
 * picture and, for a body with separate parts, an array of pieces. Styles whose hands or feet are
 * given as HandSpecs pass the result on through limbed(). The specs keep pointers to the pictures
 * and views of the pieces, so those must be objects that live for the whole program, as the inline
 * constants in the picture headers do.
 */
#pragma once

#include "pet/style/body_pictures.h"
#include "pet/style/eye_style_specs.h"
#include "pet/style/keyed_eye_shapes.h"

// The specs of the styles drawn on our painted pictures or on the bodies that draw
// themselves: the picture and its pieces, and the face set into it.
namespace pemmo::painted {

// How the face of a painted style is drawn around its picture.
struct Look {
    // Designated initializers must follow the order of these fields, so moving one breaks the
    // styles that name it out of turn. A style that names no motion walks, as the dinos and
    // peanuts do.
    MotionStyle motion = MotionStyle::walk;
    // The body's own colour: lids close in it, and the mouth's ink is chosen against it.
    Argb face = 0;
    // The body's line: eye rims, shut eyes, the mouth's outline, whiskers.
    Argb line = 0;
    // A colour left at 0 has zero alpha, so each style below sets face, line and iris, all with a
    // leading 0xFF for full opacity.
    Argb iris = 0;
    // Choosing keyed also makes spec() attach the drawn eye shapes; the other kinds leave that
    // pointer null.
    EyeKind eyes = EyeKind::layered;
    // Copied unchanged into the spec. The styles here range from 0.56 on the rice balls to 1.0 on
    // the chicks and the first droplet.
    double eyeSize = 0.8;
    // Values below 1 give low eyes: 0.62 for the sleepy star and moon, 0.8 for the glum cloud.
    double eyeAspect = 1.0;
    // The ginger cats raise this to 1.3; the other styles keep 1.0.
    double irisSize = 1.0;
    // The two bead-eyed styles use a single highlight; the rest keep two.
    int highlights = 2;
    // The rainy cloud frowns and the shy ghost says oh; the rest smile.
    MouthShape mouth = MouthShape::smile;
    // Blush shown while the pet is at rest. Where it lies and how wide it is come from the
    // picture's blush anchors, so the shy ghost needs both 1.0 here and its picture's larger
    // radius of 26.
    double restBlush = 0.0;
    // The whole pet's size.
    double faceSize = 0.85;
    // Face units the face sits above the middle of its frame (below when negative), so that
    // a body reaching far above or below its eyes still fits the frame.
    double lift = 0.0;
};

// The look may be a temporary, because its values are copied out. The texture may not: its address
// is kept, and the compiler refuses a constexpr spec that points at a temporary. The pieces are
// only viewed, so their array must outlive the spec too; leaving them out gives an empty span, for
// a body that is one picture.
constexpr EyeStyleSpec spec(const Look& look, const TextureSpec& texture, std::span<const TexturePart> pieces = {})
{
    // The kind and the keyed shapes both come from look.eyes, so they cannot disagree. The look's
    // face colour goes in twice, as lid and as face, while sclera, pupil, background and highlight
    // are the same for all these styles. Fields not named here, such as the limbs, keep the
    // defaults of EyeStyleSpec.
    return {
        .eyeKind = look.eyes,
        .texture = &texture,
        .keyed = look.eyes == EyeKind::keyed ? &keyedEye : nullptr,
        .lift = look.lift,
        .faceSize = look.faceSize,
        .pieces = pieces,
        .motionStyle = look.motion,
        .irisFill = IrisFill::radial,
        .mouthShape = look.mouth,
        .eyeAspect = look.eyeAspect,
        .eyeSize = look.eyeSize,
        .restBlush = look.restBlush,
        .highlights = look.highlights,
        .irisSize = look.irisSize,
        // The lids take the body's colour, so a blink reads as skin.
        .palette = { .sclera = 0xFFFFFFFF,
            .iris = look.iris,
            .pupil = 0xFF1A120C,
            .background = 0xFF1B212B,
            .lid = look.face,
            .highlight = 0xFFFFFFFF,
            .rim = look.line,
            .face = look.face },
    };
}

using enum MotionStyle;

// Shared by two chicks whose pictures both come from chickPicture(), with the same size and the
// same eye, mouth and blush anchors, so one face fits both.
constexpr Look yellowChick { .motion = hop, .face = 0xFFFFD54F, .line = 0xFFB47B22, .iris = 0xFF4A3426, .eyeSize = 1.0,
    .faceSize = 0.9 };
// The constant has the same name as the namespace holding its picture. That works because a name
// before :: is looked up only among namespaces, types and templates, so chick::whole skips the
// variable. The same holds for the styles below.
inline constexpr EyeStyleSpec chick = spec(yellowChick, chick::whole);
// The body alone, with feet, tuft and wings laid on as pieces. Body and pieces must come from the
// same set, since the pieces' bounds and pivots are placed in the body's 512 by 512 picture.
inline constexpr EyeStyleSpec chick2 = spec(yellowChick, chick::bare, chick::pieces);
inline constexpr EyeStyleSpec chick3 = spec({ .motion = hop, .face = 0xFFFFC233, .line = 0xFFA4661A, .iris = 0xFF6A3A1A,
                                                .eyeSize = 1.0, .faceSize = 0.9 },
    chick::flapper, chick::flapperPieces);

// limbed() takes the finished spec and the addresses of the hands and feet, which therefore must
// also live as long as the program.
inline constexpr EyeStyleSpec onigiri = limbed(spec({ .motion = hop, .face = 0xFFF7F4EC, .line = 0xFF3A3430,
                                                        .iris = 0xFF3A3430, .eyeSize = 0.56, .faceSize = 0.88,
                                                        .lift = -0.3 },
                                                   onigiri::whole),
    &onigiri::hands, &onigiri::feet);
// Its limbs are not given through limbed(); the picture comes with pieces instead. Naming no
// motion, it walks where the first one hops, and its face sits twice as far below the middle.
inline constexpr EyeStyleSpec onigiri2 = spec({ .face = 0xFFF7F4EC, .line = 0xFF3A3430, .iris = 0xFF5A3A2A,
                                                  .eyeSize = 0.56, .faceSize = 0.88, .lift = -0.6 },
    onigiri::bare, onigiri::pieces);

// The ginger cats; the inked one looks through drawn, keyed eyes.
constexpr Look gingerCat { .face = 0xFFF59A3C, .line = 0xFF7A3812, .iris = 0xFF8DBE3A, .eyeSize = 0.9, .irisSize = 1.3,
    .faceSize = 0.8 };
// Repeats the values of gingerCat with another iris instead of reading them from it, so a change
// to the shared look does not reach this cat.
inline constexpr EyeStyleSpec marmalade = spec({ .face = 0xFFF59A3C, .line = 0xFF7A3812, .iris = 0xFFE0A526,
                                                   .eyeSize = 0.9, .irisSize = 1.3, .faceSize = 0.8 },
    marmalade::whole);
// The one cat that takes gingerCat as it stands.
inline constexpr EyeStyleSpec marmalade2 = spec(gingerCat, marmalade::bare, marmalade::pieces);
// The only style here with keyed eyes, so the only one for which spec() sets the keyed pointer.
// Its line is darker than the other cats', and its sizes are written out again, apart from
// gingerCat.
inline constexpr EyeStyleSpec marmalade4 = spec({ .face = 0xFFF59A3C, .line = 0xFF2A1B14, .iris = 0xFF8DBE3A,
                                                    .eyes = EyeKind::keyed, .eyeSize = 0.9, .irisSize = 1.3,
                                                    .faceSize = 0.8 },
    marmalade::inked, marmalade::inkedPieces);

// Only hands are passed, so the feet argument of limbed() keeps its default.
inline constexpr EyeStyleSpec droplet = limbed(spec({ .motion = hop, .face = 0xFF71D4FB, .line = 0xFF01195D,
                                                        .iris = 0xFF1565C0, .eyeSize = 1.0, .faceSize = 0.88,
                                                        .lift = -0.3 },
                                                   droplet::curled),
    &droplet::curledHands);
// With no eyeSize named, its eyes are 0.8, smaller than the first droplet's 1.0.
inline constexpr EyeStyleSpec droplet2 = limbed(spec({ .motion = hop, .face = 0xFF5CC4F2, .line = 0xFF0A3A6E,
                                                         .iris = 0xFF0D47A1, .faceSize = 0.85, .lift = -0.2 },
                                                    droplet::glossy),
    &droplet::glossyHands);

// Used by the first valentine only; the other hearts spell out looks of their own.
constexpr Look heart { .motion = hop, .face = 0xFFFA7898, .line = 0xFF39101C, .iris = 0xFF5A1F2E, .eyeSize = 0.9,
    .faceSize = 0.8 };
// The first argument is the look just above, the second the picture of the same name inside the
// valentine namespace.
inline constexpr EyeStyleSpec valentine = spec(heart, valentine::heart);
// The red and the pink heart share their sizes and the default walk; they differ in colours, body
// and limbs, and each body goes with its own limb array.
inline constexpr EyeStyleSpec valentine2 = spec({ .face = 0xFFE8304E, .line = 0xFF4A0A18, .iris = 0xFF5A1F2E,
                                                    .eyeSize = 0.85 },
    valentine::red, valentine::redLimbs);
inline constexpr EyeStyleSpec valentine3 = spec({ .face = 0xFFF78FB3, .line = 0xFF5A1A30, .iris = 0xFF8A3A5A,
                                                    .eyeSize = 0.85 },
    valentine::pink, valentine::pinkLimbs);
// Big button eyes and rosy cheeks on the heart in candy peach, where the cheeks show.
inline constexpr EyeStyleSpec valentine4 = spec({ .motion = hop, .face = 0xFFFFDCC6, .line = 0xFF4A2418,
                                                    .iris = 0xFF2A1418, .eyes = EyeKind::bead, .eyeSize = 0.92,
                                                    .highlights = 1, .restBlush = 1.0, .faceSize = 0.8 },
    valentine::buttoned);

// Drawn slightly smaller than its painted sibling, which keeps the default faceSize of 0.85.
inline constexpr EyeStyleSpec twinkle = spec({ .motion = floating, .face = 0xFFFFE62B, .line = 0xFF291700,
                                                 .iris = 0xFF6B4A12, .faceSize = 0.8 },
    twinkle::star);
inline constexpr EyeStyleSpec twinkle2 = spec({ .motion = floating, .face = 0xFFFFC928, .line = 0xFF4A2A06,
                                                  .iris = 0xFF8A5A10 },
    twinkle::painted);
// Low, sleepy eyes under a nightcap.
inline constexpr EyeStyleSpec twinkle3 = spec({ .motion = floating, .face = 0xFFFFF0A0, .line = 0xFF4A3A1E,
                                                  .iris = 0xFF4A64C8, .eyeAspect = 0.62, .restBlush = 0.35 },
    twinkle::sleepy, twinkle::sleepyPieces);

// The four dinos use the same eyeSize and faceSize, each written out in its own look, so resizing
// the family means changing all four.
inline constexpr EyeStyleSpec dino = spec({ .face = 0xFF6CC04A, .line = 0xFF1F4A18, .iris = 0xFF5A3A1A,
                                              .eyeSize = 0.85, .faceSize = 0.8 },
    dino::whole);
// From here on the dinos pair a body with pieces made for it: plated with platedPieces, spiked
// with spikedPieces, rounded with roundedPieces.
inline constexpr EyeStyleSpec dino2 = spec({ .face = 0xFF5DC98A, .line = 0xFF164A30, .iris = 0xFFB06A1A,
                                               .eyeSize = 0.85, .faceSize = 0.8 },
    dino::plated, dino::platedPieces);
inline constexpr EyeStyleSpec dino3 = spec({ .face = 0xFF5AA8E8, .line = 0xFF14305A, .iris = 0xFF2A4A8A,
                                               .eyeSize = 0.85, .faceSize = 0.8 },
    dino::spiked, dino::spikedPieces);
inline constexpr EyeStyleSpec dino4 = spec({ .face = 0xFFB48AE8, .line = 0xFF3A2266, .iris = 0xFF6A3AA8,
                                               .eyeSize = 0.85, .faceSize = 0.8 },
    dino::rounded, dino::roundedPieces);

// Names only motion and colours, so its eyes, mouth and sizes are the defaults of Look.
inline constexpr EyeStyleSpec puff = spec({ .motion = floating, .face = 0xFFEDFAFF, .line = 0xFF0A2E60,
                                              .iris = 0xFF2F80C8 },
    puff::cloud);
inline constexpr EyeStyleSpec puff2 = limbed(spec({ .motion = floating, .face = 0xFFF6F2FF, .line = 0xFF4E4680,
                                                      .iris = 0xFF7A6AC8 },
                                                 puff::painted),
    &puff::paintedHands);
// A glum grey cloud: low eyes and a frown.
inline constexpr EyeStyleSpec puff3 = limbed(spec({ .motion = floating, .face = 0xFFAAB8C8, .line = 0xFF26323F,
                                                      .iris = 0xFF3E5C7E, .eyeAspect = 0.8,
                                                      .mouth = MouthShape::frown },
                                                 puff::rainy),
    &puff::rainyHands);

// Both toasts hop on hands and feet given through limbed(), each set belonging to its own picture.
inline constexpr EyeStyleSpec toast = limbed(spec({ .motion = hop, .face = 0xFFF0BE6A, .line = 0xFF3E1E0A,
                                                      .iris = 0xFF5A3A1A, .faceSize = 0.88 },
                                                 toast::golden),
    &toast::goldenHands, &toast::goldenFeet);
inline constexpr EyeStyleSpec toast2 = limbed(spec({ .motion = hop, .face = 0xFFF6E2B8, .line = 0xFF3E1E0A,
                                                       .iris = 0xFF7A2A2A, .faceSize = 0.88 },
                                                  toast::painted),
    &toast::paintedHands, &toast::paintedFeet);

// The gems glide and get hands but no feet.
inline constexpr EyeStyleSpec gem = limbed(spec({ .motion = glide, .face = 0xFF36C8B8, .line = 0xFF083838,
                                                    .iris = 0xFF0E5A5A, .eyeSize = 0.75, .faceSize = 0.88 },
                                               gem::faceted),
    &gem::facetedHands);
inline constexpr EyeStyleSpec gem2 = limbed(spec({ .motion = glide, .face = 0xFFE8559E, .line = 0xFF4A0A2E,
                                                     .iris = 0xFF7A1450, .eyeSize = 0.75, .faceSize = 0.88 },
                                                gem::painted),
    &gem::paintedHands);

// The face is set 1.5 face units below the middle of the frame, leaving room for the tall body
// above the eyes.
constexpr Look tree { .face = 0xFF3E9A5A, .line = 0xFF0E2E1A, .iris = 0xFF4A2E16, .eyeSize = 0.62, .faceSize = 0.8,
    .lift = -1.5 };
// Differs from tree only in hopping. The colours are read from tree, but eyeSize, faceSize and
// lift are written out again, so a change to those must be made in both places to keep the two
// pines alike.
inline constexpr EyeStyleSpec pine = spec({ .motion = hop, .face = tree.face, .line = tree.line, .iris = tree.iris,
                                              .eyeSize = 0.62, .faceSize = 0.8, .lift = -1.5 },
    pine::whole);
inline constexpr EyeStyleSpec pine2 = spec(tree, pine::bare, pine::pieces);

// The limbs' tones live with the picture: the outline colour of brownTones equals the line given
// here, and the two should change together.
inline constexpr EyeStyleSpec bumble = limbed(spec({ .motion = floating, .face = 0xFFF6B02A, .line = 0xFF2A1C0A,
                                                       .iris = 0xFF3A2A1A, .eyeSize = 0.85, .faceSize = 0.78,
                                                       .lift = -0.3 },
                                                  bumble::whole),
    &bumble::wholeHands, &bumble::wholeFeet);
// Wings, antennae, legs and arms are eight pieces here. None is marked as front, so the order in
// the array and the body drawn over their roots decide what shows.
inline constexpr EyeStyleSpec bumble2 = spec({ .motion = floating, .face = 0xFFFFCC2E, .line = 0xFF2A1C0A,
                                                 .iris = 0xFF6A4A1A, .eyeSize = 0.85, .faceSize = 0.82, .lift = -0.3 },
    bumble::bare, bumble::pieces);

// A sleepy moon: low eyes.
inline constexpr EyeStyleSpec crescent = spec({ .motion = floating, .face = 0xFFE8ECF6, .line = 0xFF2A3048,
                                                  .iris = 0xFF4A5A8A, .eyeSize = 0.75, .eyeAspect = 0.62, .lift = -1.8 },
    crescent::whole);
// Keeps the lift of the first moon, but with eyeAspect left at 1.0 its eyes are not lowered, and
// it walks instead of floating.
inline constexpr EyeStyleSpec crescent2 = spec({ .face = 0xFFFFE68E, .line = 0xFF4A3A14, .iris = 0xFF3A4A8A,
                                                   .eyeSize = 0.75, .lift = -1.8 },
    crescent::bare, crescent::pieces);

// Here lift is positive, so the face sits above the middle of the frame. Cheeks are half rosy at
// rest; the second mallow names no restBlush and shows none.
inline constexpr EyeStyleSpec mallow = limbed(spec({ .motion = hop, .face = 0xFFFCE2EA, .line = 0xFF6A3A4A,
                                                       .iris = 0xFF5A2A3A, .eyeSize = 0.7, .restBlush = 0.5,
                                                       .faceSize = 0.88, .lift = 0.6 },
                                                  mallow::whole),
    &mallow::wholeHands, &mallow::wholeFeet);
inline constexpr EyeStyleSpec mallow2 = spec({ .face = 0xFFF4D49A, .line = 0xFF5A3A1E, .iris = 0xFF5A3A2A,
                                                 .eyeSize = 0.75, .faceSize = 0.88, .lift = 0.6 },
    mallow::bare, mallow::pieces);

// Has hands and feet from limbed() yet names no motion, so it walks.
inline constexpr EyeStyleSpec peanut = limbed(spec({ .face = 0xFFDDB47A, .line = 0xFF5A3A18, .iris = 0xFF3A2410,
                                                       .eyeSize = 0.75, .lift = 1.5 },
                                                  peanut::whole),
    &peanut::wholeHands, &peanut::wholeFeet);
inline constexpr EyeStyleSpec peanut2 = spec({ .face = 0xFFB47A40, .line = 0xFF46280C, .iris = 0xFF2E5A8A,
                                                 .eyeSize = 0.75, .lift = 1.5 },
    peanut::armed, peanut::armedPieces);
// Its lift of 1.6, a touch above the other peanuts' 1.5, is the largest here; the moons' -1.8 is
// the lowest.
inline constexpr EyeStyleSpec peanut3 = spec({ .face = 0xFFDDB47A, .line = 0xFF5A3A18, .iris = 0xFF3A7A3A,
                                                 .eyeSize = 0.75, .lift = 1.6 },
    peanut::waving, peanut::wavingPieces);

// Glides, while the second leaf walks and sets its face 0.4 units below the middle.
inline constexpr EyeStyleSpec leaf = limbed(spec({ .motion = glide, .face = 0xFF8CCB3E, .line = 0xFF1E3A0E,
                                                     .iris = 0xFF5A3A1A, .faceSize = 0.82 },
                                                leaf::whole),
    &leaf::wholeHands, &leaf::wholeFeet);
inline constexpr EyeStyleSpec leaf2 = spec({ .face = 0xFF5FB84A, .line = 0xFF143A14, .iris = 0xFF3A5A1A,
                                               .faceSize = 0.82, .lift = -0.4 },
    leaf::bare, leaf::pieces);

// Both aubergine pictures put the eyes at y 360 of 620, below the middle at 310, and share a lift
// of -0.45. The back and line tones of skinTones equal face and line here, so recolouring the skin
// means changing both places or the mittens stop matching.
inline constexpr EyeStyleSpec aubergine = limbed(spec({ .face = 0xFF6E3B8C, .line = 0xFF1E0A2E, .iris = 0xFF3A1A52,
                                                          .eyeSize = 0.75, .faceSize = 0.82, .lift = -0.45 },
                                                     aubergine::whole),
    &aubergine::wholeHands, &aubergine::wholeFeet);
inline constexpr EyeStyleSpec aubergine2 = spec({ .face = 0xFF6E3B8C, .line = 0xFF1E0A2E, .iris = 0xFF4E9A3A,
                                                    .eyeSize = 0.75, .faceSize = 0.82, .lift = -0.45 },
    aubergine::bare, aubergine::pieces);

// The eyes lie at y 250 of 600, above the picture's middle at 300, and the lift is positive.
inline constexpr EyeStyleSpec cactus2 = spec({ .motion = hop, .face = 0xFF5DAE4A, .line = 0xFF0E2A0E,
                                                 .iris = 0xFF3A2A1A, .eyeSize = 0.74, .faceSize = 0.78, .lift = 1.0 },
    cactus::tall, cactus::pieces);
// Its eyes lie exactly at the picture's middle, y 300 of 600, yet the lift is 0.8, so lift cannot
// be worked out from the picture's height alone. The still flower on its top is its single piece.
inline constexpr EyeStyleSpec cactus = spec({ .motion = hop, .face = 0xFF5DAE4A, .line = 0xFF0E2A0E, .iris = 0xFF3A2A1A,
                                                .lift = 0.8 },
    cactus::round, cactus::roundPieces);

inline constexpr EyeStyleSpec saucer = spec({ .motion = glide, .face = 0xFFA6E8F2, .line = 0xFF1A2A3A,
                                                .iris = 0xFF2A5A8A, .eyeSize = 0.75, .lift = 0.8 },
    saucer::whole);
// Leaves lift at 0, so its face is centred in the frame, unlike the first saucer's.
inline constexpr EyeStyleSpec saucer2 = spec({ .motion = glide, .face = 0xFFA6E8F2, .line = 0xFF1A2A3A,
                                                 .iris = 0xFF3A8A3A, .eyeSize = 0.75 },
    saucer::bare, saucer::pieces);

// The picture has its boo flag set, so the ghost body's own vectors draw it in a 290 by 290 box,
// and the anchors are in that box's units.
inline constexpr EyeStyleSpec boo = spec({ .motion = floating, .face = 0xFFF8F7F3, .line = 0xFF101111,
                                             .iris = 0xFF2A2A33, .faceSize = 0.75 },
    boo::ghost);
// A painted body in a 560 by 540 picture, with two hands and a hem as pieces. The hem comes last
// in the array because it lies over the roots of the hands.
inline constexpr EyeStyleSpec boo2 = spec({ .motion = floating, .face = 0xFFF7F6FA, .line = 0xFF14141C,
                                              .iris = 0xFF3A3A48, .eyeSize = 0.85 },
    boo::painted, boo::pieces);
// The shy ghost: small bead eyes, a little round mouth and wide rosy cheeks.
inline constexpr EyeStyleSpec boo3 = spec({ .motion = floating, .face = 0xFFF8F7F3, .line = 0xFF101111,
                                              .iris = 0xFF2A2A33, .eyes = EyeKind::bead, .eyeSize = 0.8,
                                              .highlights = 1, .mouth = MouthShape::oh, .restBlush = 1.0,
                                              .faceSize = 0.75 },
    boo::shy);

}
