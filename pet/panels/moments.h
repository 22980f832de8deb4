#pragma once

#include "pet/core/eye_gesture.h"
#include "pet/settings/eye_config.h"

#include <QByteArray>
#include <QImage>
#include <QPointF>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pemmo {

class Canvas;

// One GIF clip the share sheet offers: what it is called there and what the pet plays.
struct Clip {
    std::string_view label;
    EyeGesture gesture = EyeGesture::happy;

    bool operator==(const Clip&) const = default;
};

// Where a pet's rest face sits in a measuring cell: drawn scaled by `scale` after moving
// by `offset`, it fills the middle of the cell.
struct Fit {
    double scale = 1.0;
    QPointF offset;

    bool operator==(const Fit&) const = default;
};

// What a still measuring cell leaves out: head and body motion.
enum class FaceMotion : std::uint8_t { shown, held };
enum class Background : std::uint8_t { transparent, painted };

// Short looping clips of the pet's face playing one gesture, for sharing: which of the
// clips look different enough on a style to be offered, in which order, and how one
// frame of a clip is drawn. The asynchronous work (rendering, encoding, the file cache)
// is ClipMaker's and ClipChooser's.
namespace moments {

inline constexpr std::array<Clip, 43> clips { {
    { "Happy", EyeGesture::happy },
    { "Love", EyeGesture::loveStruck },
    { "Laugh", EyeGesture::laugh },
    { "Wave", EyeGesture::wave },
    { "Party", EyeGesture::party },
    { "Starry", EyeGesture::starryEyed },
    { "Sleepy", EyeGesture::yawn },
    { "Grumpy", EyeGesture::grumpy },
    { "Sad", EyeGesture::sadDroop },
    { "Sneeze", EyeGesture::sneeze },
    { "Dizzy", EyeGesture::dizzySpiral },
    { "Mind blown", EyeGesture::mindBlown },
    { "Cheeky", EyeGesture::cheeky },
    { "Wink", EyeGesture::winkLeft },
    { "Giggle", EyeGesture::giggle },
    { "Smitten", EyeGesture::smitten },
    { "Shy", EyeGesture::bashful },
    { "Smug", EyeGesture::smug },
    { "Shocked", EyeGesture::shocked },
    { "Wow", EyeGesture::wideSurprise },
    { "Scream", EyeGesture::scream },
    { "Angry", EyeGesture::angryGlare },
    { "Pleading", EyeGesture::pleading },
    { "Cool", EyeGesture::coolShades },
    { "Silly", EyeGesture::zany },
    { "Sparkle", EyeGesture::sparkleExcited },
    { "Peekaboo", EyeGesture::hide },
    { "Thinking", EyeGesture::thinking },
    { "Confused", EyeGesture::confused },
    { "Eye roll", EyeGesture::rollEyes },
    { "Side-eye", EyeGesture::sideEye },
    { "Scared", EyeGesture::scared },
    { "Disgusted", EyeGesture::disgusted },
    { "Shrug", EyeGesture::shrug },
    { "Yes", EyeGesture::nod },
    { "No", EyeGesture::headShake },
    { "Cross-eyed", EyeGesture::crossEyed },
    { "Regal", EyeGesture::regal },
    { "Curious", EyeGesture::curious },
    { "Content", EyeGesture::content },
    { "Sniffle", EyeGesture::sniffle },
    { "Snooze", EyeGesture::snore },
    { "Bored", EyeGesture::bored },
} };

// A clip: 360 x 360 pixels at 15 frames a second, each frame 67 ms.
inline constexpr int clipSide = 360;
inline constexpr int framesPerSecond = 15;
inline constexpr int frameMs = 67;
// Raised whenever clips are drawn differently, so cached clips are made anew.
inline constexpr std::string_view renderRevision = "2";
// The gesture's length is held within these for a clip, seconds.
inline constexpr double shortestClipS = 0.6;
inline constexpr double longestClipS = 4.0;
// Frames at the rest pose before and after the gesture.
inline constexpr int holdFrames = 4;
// The side of a measuring cell, pixels.
inline constexpr int cellSide = 96;
// Pixels whose alpha is above this count as drawn.
inline constexpr int drawnAlpha = 23;

// The gesture's length in gesture time on the config's style.
[[nodiscard]] double gestureSeconds(const EyeConfig& config, EyeGesture gesture);
// The fractions of the gesture each frame shows: 4 at rest, then k / n for k = 0..n with
// n = round(clamped duration x 15), then 4 at rest; n + 9 frames in all.
[[nodiscard]] std::vector<double> frameFractions(double durationS);

// The cache name of a clip, without ".gif": the first 8 hex digits of the SHA-1 of the
// app version and render revision, "_", and the first 20 of the SHA-1 of the settings,
// the gesture, the frame size and the frame rate. Any change of one makes a new name.
[[nodiscard]] std::string gifKey(std::string_view appVersion, const EyeConfig& config, EyeGesture gesture);
// The part of a key before "_": the same for every clip of one app version.
[[nodiscard]] std::string versionPart(std::string_view key);
// The config as clips draw it: the floating face at its default scale and spacing,
// whatever the user chose.
[[nodiscard]] EyeConfig asDrawn(const EyeConfig& config);

// Paints the face of the config playing `gesture` frozen at `fraction` of it (the rest face
// without one) into a size x size square at the origin.
void paintFace(Canvas& canvas, const EyeConfig& config, std::optional<EyeGesture> gesture, double fraction, int size,
    Background background, const std::optional<Fit>& fit = std::nullopt, FaceMotion motion = FaceMotion::shown);
// That face as a size x size picture (premultiplied ARGB), without fit and not still.
[[nodiscard]] QImage frame(
    const EyeConfig& config, std::optional<EyeGesture> gesture, int size, Background background, double fraction);
// The small product mark at the bottom right of a clip frame.
void paintWatermark(QPainter& painter, int side);
// How a clip of the gesture holds the whole pet: where the pet's drawn extent (its rest
// face and the gesture's measured moments) reaches past the frame less a margin, it is
// made smaller and moved to the middle; a pet that fits is left as it is (no fit).
[[nodiscard]] Fit clipFit(const EyeConfig& config, EyeGesture gesture);
// The pet's drawn extent in a size x size frame, including what reaches past the frame's
// edges, for its rest face and the samples (gesture or rest, fraction); empty when
// nothing is drawn.
[[nodiscard]] QRectF drawnExtent(
    const EyeConfig& config, std::span<const std::pair<std::optional<EyeGesture>, double>> samples, int size);
// One finished clip frame as RGBA bytes: the as-drawn face, placed by the clip's fit, over
// its background, and the mark. `scratch` is reused between frames.
[[nodiscard]] QByteArray clipFrame(
    const EyeConfig& config, EyeGesture gesture, double fraction, const Fit& fit, QImage& scratch);

// A measuring cell: 96 x 96 premultiplied RGBA bytes, rows top to bottom.
using Cell = std::vector<std::uint8_t>;
// The fit that centres the rest face in a cell, filling 78 % of it.
[[nodiscard]] Fit fitFor(const EyeConfig& config);
// The face's fit from a transparent 96 x 96 rendering of it.
[[nodiscard]] Fit fitOf(const QImage& rest);
// Cells of the as-drawn, still face, one per (gesture or rest, fraction), drawn in one strip.
[[nodiscard]] std::vector<Cell> cells(
    const EyeConfig& config, std::span<const std::pair<std::optional<EyeGesture>, double>> samples, const Fit& fit);
// Pixels drawn in a cell, at least 1.
[[nodiscard]] int area(const Cell& cell);
// How different two cells look, relative to the face's area: the mean over the area of
// each pixel's largest channel difference, differences under 24 ignored.
[[nodiscard]] double difference(const Cell& a, const Cell& b, int area);

// How one gesture scored: its largest difference from the rest face, and the cell of it.
struct GestureScore {
    int index = 0; // into `clips`
    double score = 0.0;
    double fraction = 0.0;
    Cell cell;
};
// The fractions at which a gesture is measured.
inline constexpr std::array<double, 5> measuredFractions { 0.2, 0.35, 0.5, 0.65, 0.8 };
// The score of one gesture from its measured cells against the rest cell.
[[nodiscard]] GestureScore scoreOf(int index, std::vector<Cell> measured, const Cell& base, int area);
// Picks, in list order and at most `limit`, the gestures that move enough and differ
// from every one picked before; tops up to 3 with the highest scores. Gives the indexes.
[[nodiscard]] std::vector<int> distinct(std::span<const GestureScore> scores, int area, int limit);

// The first row of the sheet, at most 8: the clips shared before, the most shared first
// (ties in list order), then the others, shown in list order, so that a clip keeps its
// place in the row however often it is shared.
[[nodiscard]] std::vector<Clip> mainRow(std::span<const Clip> offered, const std::map<std::string, int>& shareCounts);
// The clip of the row shared most (the first in the row on a tie), made first when the
// sheet opens; the row's first when none was shared, none for an empty row.
[[nodiscard]] std::optional<EyeGesture> mostShared(std::span<const Clip> row, const std::map<std::string, int>& shareCounts);

}

}
