#pragma once

#include "pet/core/eye_drive.h"
#include "pet/core/face_prop.h"
#include "pet/desk/painting/face_grid.h"
#include "pet/desk/painting/leash_painter.h"
#include "pet/desk/painting/pet_layer.h"
#include "pet/desk/friends/note_painter.h"
#include "pet/desk/motion/pet_size.h"
#include "pet/desk/painting/saying_painter.h"
#include "pet/rig/eye_scene.h"
#include "pet/rig/eye_scene_params.h"
#include "pet/rig/face_frame.h"
#include "pet/rig/face_underlay.h"
#include "pet/rig/part_reach.h"
#include "toolkit/canvas.h"
#include "toolkit/text_images.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <bitset>
#include <optional>
#include <span>
#include <string>

class QImage;

namespace pemmo {

class Canvas;
class EyeDrive;
class EyesModel;
class Marks;
class PartReach;
class Streaks;
struct EyeConfig;
struct RigLook;
namespace meet {
class Friend;
}

// One drawing of the pet in its square: what the face painter needs beyond the square's side.
struct PetPicture {
    const EyeConfig& config;
    const EyeDrive& drive;
    QPointF gazeLeft;
    QPointF gazeRight;
    // A visiting friend sliding in, or none.
    const EyeConfig* visitor = nullptr;
    double visitorAmount = 0;
    bool visitorOnLeft = true;
    // The parts made of sprites drawn, or left out.
    SpriteParts spriteParts = SpriteParts::drawn;
    // Only measured: parts that can tell where they ink fill that box (see
    // EyeSceneParams::onlyMeasured).
    bool onlyMeasured = false;
    // Where the parts drawn directly reached, for paints of an area; none draws them all.
    PartReach* reach = nullptr;
    // What lies under the face, for paints of the face alone; none draws everything.
    FaceUnderlay* underlay = nullptr;
    // The steps the drive's clock comes in (see EyeSceneParams).
    double momentS = 0;
};

// A glyph or a keepsake standing on the desk beside the pet.
struct GroundToy {
    std::string glyph; // a find's glyph; empty for a keepsake
    FaceProp prop = FaceProp::none;
    QPointF foot; // desk points
    double amount = 0; // 0..1
};

// The leash as drawn: the rope from its peg to the pet's collar, in desk points.
struct LeashDrawing {
    const Rope* rope = nullptr;
    QPointF peg;
    QPointF collar;
    double length = 0; // the leash length, points
    Argb ink = LeashPainter::plainInk;
    LeashPainter::RadiusAt radiusAt;
};

// Everything the desk scene paints in one frame, gathered by the desk pet. Desk points
// become window points by subtracting `windowTopLeft`.
struct DeskSceneFrame {
    QSizeF view;
    QPointF windowTopLeft;
    QPointF origin; // the stage screen's top-left, where the traces are anchored
    QPointF petTopLeft; // desk points
    double size = pet_size::standard;
    Reach reach {};
    // How far the drawing reaches from the square's centre at most (see `measureExtent`).
    double extent = 0;
    double tiltDeg = 0;
    const EyesModel* model = nullptr;
    Streaks* streaks = nullptr;
    Marks* marks = nullptr;
    BubbleAnchor anchor;
    std::optional<GroundToy> toy;
    // The leash, when the pet is on one whose peg stands on the screen shown.
    std::optional<LeashDrawing> leash;
    // Traces are showing; they may change within `traceArea` (window points).
    bool tracesShow = false;
    QRectF traceArea;
    // The wall clock, ms: the flying note's moment.
    std::int64_t nowMs = 0;
    // A friend visiting, the card over the pet or the friend, a note flying over.
    const meet::Friend* visitor = nullptr;
    const NoteCard* noteCard = nullptr;
    const FriendSay* friendSay = nullptr;
    // The paint shows the whole frame, not only an area where sprites alone moved.
    bool whole = true;
    // A whole paint lays the pet down from a picture of its own (see PetLayer), drawn anew
    // unless nothing drawn of the pet changed but its place since that picture was drawn.
    bool petLayer = false;
    bool petSame = false;
    // Only the face's parts changed since the last paint: what lies under the face may be
    // put back rather than drawn.
    bool faceAlone = false;
    // The scene's clock is drawn in steps of this many seconds (see DeskScene::momentStepS);
    // none (zero) draws it as it is.
    double momentS = 0;
};

// The desk window's drawing, back to front: traces (speed lines, impact marks, a toy on
// the ground, the leash), a visiting friend, the speech bubble, the wish, the dream bubble, the pet
// itself, and a friend's note flying over and its card.
class DeskScene {
public:
    // The pet's face takes this share of its square.
    static constexpr double faceScale = 0.22;

    DeskScene();

    // The pet in a square of `size` at the canvas origin: the one way the desk, its
    // outline and menu-bar face, and the snapshot tool draw a pet.
    static void paintPet(Canvas& canvas, double size, const PetPicture& picture);
    // A drive at rest: lids open, no gesture, time 0.
    [[nodiscard]] static const EyeDrive& restDrive();
    // The pet at rest: lids open, looking ahead, nobody visiting.
    static void paintPetAtRest(Canvas& canvas, double size, const EyeConfig& config);

    void paint(Canvas& canvas, const DeskSceneFrame& frame);
    // The pet's settings changed: whether its drawing moves by itself is measured again.
    void configChanged();
    // Pictures the pet's drawing uses arrived: it draws differently from now on.
    void picturesChanged() { ++m_drawings; }
    // Counts the changes of how the pet draws (settings, pictures): a picture of the pet
    // drawn before the last change may differ from one drawn now.
    [[nodiscard]] std::uint64_t drawings() const { return m_drawings; }

    // The pieces of the frame's pet (see EyeScene::pieces) at `pixelRatio` device pixels a
    // point, with the top-left of its square at the origin: it turns about its centre there,
    // and is drawn alike wherever it stands.
    [[nodiscard]] int petPieces(const DeskSceneFrame& frame, double pixelRatio, const PieceSteps& steps,
        std::span<RigPiece, EyeScene::maxPieces> out);
    // Paints one of them on `canvas`, whose units are those device pixels.
    void paintPetPiece(Canvas& canvas, const DeskSceneFrame& frame, double pixelRatio, const RigPiece& piece);
    // What lies behind the pet (traces, a visiting friend, the bubbles, but a speech bubble
    // drawn apart) and in front of it (a friend's note), in window points.
    void paintBehind(Canvas& canvas, const DeskSceneFrame& frame);
    void paintFront(Canvas& canvas, const DeskSceneFrame& frame) { paintNote(canvas, frame); }
    // Whether the frame may draw anything behind the pet, or in front of it.
    [[nodiscard]] static bool drawsBehind(const DeskSceneFrame& frame);
    [[nodiscard]] static bool drawsInFront(const DeskSceneFrame& frame) { return frame.noteCard || frame.friendSay; }
    // The speech bubble, drawn apart from the rest that lies behind the pet and over it, so
    // that a bubble moved with the pet by whole pixels is laid where it was drawn: its look
    // and where its box stands, window points. None while it does not show, and while a
    // dream's cloud, drawn over it, shows.
    [[nodiscard]] static std::optional<SayingLook> sayingApart(const DeskSceneFrame& frame);
    // The window area the bubble may draw on.
    [[nodiscard]] static QRectF sayingBounds(const DeskSceneFrame& frame);
    // Paints the bubble, in window points.
    void paintSaying(Canvas& canvas, const DeskSceneFrame& frame);
    // The parts (by index in the style's rig) whose drawing changes with time by itself at
    // rest, for a pet of these settings and size: drawn alone at two moments apart, once.
    [[nodiscard]] const std::bitset<PieceSteps::maxParts>& timedParts(const EyeConfig& config, double size);
    // The parts (by index) whose drawing moves as a whole with the body's offset, for a pet
    // of these settings: drawn alone at rest and with the body moved by whole pixels, once.
    [[nodiscard]] const std::bitset<PieceSteps::maxParts>& shiftedParts(const EyeConfig& config);
    // Where the pet's sprites land in this frame, in window points; paints nothing.
    void look(const DeskSceneFrame& frame, RigLook& out);
    // Where they will land `laterS` seconds on, and the pose then: the scene's time and the
    // pose's steady motions moved on (see EyesModel::poseAhead), and each channel besides
    // at its `drift` a second (one a channel; fewer leave the rest as they are).
    const Pose& lookAhead(const DeskSceneFrame& frame, double laterS, std::span<const double> drift, RigLook& out);
    // Whether the drawing of a pet of these settings changes with time by itself besides
    // its sprites (a bob, a waving hem, stars turning in its eyes): drawn at rest at two
    // moments apart, once per settings and size.
    [[nodiscard]] bool movesByItself(const EyeConfig& config, double size);
    // For a pet whose drawing moves by itself, the longest step of its clock (of 1 s, 1/2,
    // 1/4 .. 1/64) within which no pixel of it changes by more than half the drawing's own
    // contrast, as an edge moved half a point would, at its most excited, its sprites
    // included: drawn at rest at a few moments apart and a step on, once per settings and
    // size. Zero for any other pet.
    [[nodiscard]] double momentStepS(const EyeConfig& config, double size);
    // The moment of the scene's clock at `time` that steps of `stepS` seconds show: the start
    // of the step it falls in; `time` itself for no step.
    [[nodiscard]] static double momentOf(double time, double stepS);
    // The window area the frame's drawing can reach, traces included.
    [[nodiscard]] static QRectF bounds(const DeskSceneFrame& frame);
    // The window area the pet itself can reach, a visitor sliding in left out.
    [[nodiscard]] static QRectF petBounds(const DeskSceneFrame& frame);
    // The farthest a pet of these settings draws from its square's centre, points: measured
    // at rest and with its limbs, ears and tail stretched, with room for the moves between;
    // a part that can tell where it inks is measured by that, undrawn.
    [[nodiscard]] static double measureExtent(const EyeConfig& config, double size);
    // How a pet of these settings and side lays its face out at rest, points.
    [[nodiscard]] static FaceFrame restFace(const EyeConfig& config, double size);
    // Whether the pose shows a wish, which then hides the speech bubble.
    [[nodiscard]] static bool isWishing(const EyesModel& model);

private:
    // Moves the canvas from window points to the pet's square, turned by its tilt.
    static void enterPet(Canvas& canvas, const DeskSceneFrame& frame);
    // Turns the canvas at the pet's square's top-left by the pet's tilt about its centre.
    static void turnPet(Canvas& canvas, const DeskSceneFrame& frame);
    [[nodiscard]] static EyeSceneParams paramsOf(const PetPicture& picture);
    // Part `part` of a pet of these settings and size alone, drawn at `drive` as the
    // measures above draw it.
    [[nodiscard]] static QImage partAlone(const EyeConfig& config, double size, const EyeDrive& drive, std::size_t part);
    // The frame's pet as drawn: its face in the steps of the face grid, fitted to it.
    [[nodiscard]] PetPicture pictureOf(const DeskSceneFrame& frame, const std::optional<EyeConfig>& visitor);
    // Whether the speech bubble is painted with what else lies behind the pet.
    enum class SpeechBubble : std::uint8_t { withTheRest, apart };
    // `paintBehind` on a canvas in desk points.
    void paintBehindIn(Canvas& canvas, const DeskSceneFrame& frame, SpeechBubble bubble);
    void paintTraces(Canvas& canvas, const DeskSceneFrame& frame);
    void paintWish(Canvas& canvas, const DeskSceneFrame& frame);
    void paintNote(Canvas& canvas, const DeskSceneFrame& frame);
    // Where the card stands over the friend or the pet, and where a flying note lands,
    // in stage points.
    [[nodiscard]] static QPointF cardAnchor(const DeskSceneFrame& frame);
    [[nodiscard]] static QPointF noteLanding(const DeskSceneFrame& frame, double fromX);
    // The window area the rope and its peg cover.
    [[nodiscard]] static QRectF leashBounds(const DeskSceneFrame& frame);

    TextImages m_glyphs;
    SayingPainter m_saying;
    DreamBubblePainter m_dream;
    LeashPainter m_leash;
    NotePainter m_note;
    PartReach m_reach;
    PetLayer m_layer;
    FaceUnderlay m_underlay;
    // Follows the transforms of a paint without painting.
    Canvas m_lookCanvas;
    // The drive a look ahead reads, and as it is drawn.
    EyeDrive m_ahead;
    EyeDrive m_aheadDrawn;
    // What `movesByItself` found, and for what size; none since the settings changed.
    std::optional<bool> m_moves;
    double m_movesSize = 0;
    // What `momentStepS` found, and for what size; none since the settings changed.
    std::optional<double> m_momentStep;
    double m_momentStepSize = 0;
    // What `timedParts` found, and for what size; none since the settings changed.
    std::optional<std::bitset<PieceSteps::maxParts>> m_timed;
    double m_timedSize = 0;
    // What `shiftedParts` found; none since the settings changed.
    std::optional<std::bitset<PieceSteps::maxParts>> m_shifted;
    // The face's steps, and for what size; none since the settings changed.
    FaceGrid m_grid;
    std::optional<double> m_gridSize;
    // The frame's drive with its face in those steps.
    EyeDrive m_drawn;
    std::uint64_t m_drawings = 0;
};

}
