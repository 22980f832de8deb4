/*
 * Draws the pet's face frozen at chosen moments of a gesture, and turns the pictures into clip
 * frames and into measurements for choosing which gestures to offer. The face is always drawn by
 * paintFace, which builds a fresh engine and drive on each call, so one frame never depends on
 * another. For a clip, clipFit's result is handed to clipFrame with each fraction. For choosing,
 * cells draws the moments under one fit, difference compares them, scoreOf keeps a gesture's
 * strongest moment and distinct picks among the scores. mainRow and mostShared work on share
 * counts alone, not on pixels.
 */
#include "pet/panels/moments.h"

#include "pet/ui/labels.h"

#include "pet/core/eye_drive.h"
#include "pet/core/mood_profile.h"
#include "pet/gestures/gesture_engine.h"
#include "pet/rig/capability.h"
#include "pet/rig/eye_scene.h"
#include "pet/style/eye_style_specs.h"
#include "toolkit/canvas.h"
#include "toolkit/enum_names.h"
#include "toolkit/json_value.h"
#include "toolkit/numbers.h"

#include <QCryptographicHash>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace pemmo::moments {

namespace {

// Clips draw the face at this share of the picture, on the floating surface.
constexpr double clipFaceScale = 0.27;
// Every clip draws from the same gesture seed, so a clip is the same each time it is made.
constexpr std::uint64_t clipSeed = 1;
constexpr std::string_view watermarkText = "Pemmo";
constexpr double watermarkPixels = 16.2;
constexpr double watermarkOpacity = 0.6;
// The gaps between the text's box and the picture's right and bottom edges, in pixels.
constexpr double watermarkRight = 10.8;
constexpr double watermarkBottom = 9.0;
// The rest face fills this share of a measuring cell.
constexpr double fitShare = 0.78;
// A clip keeps this share of its side free at each edge around the pet.
constexpr double clipMargin = 0.04;
// The extent is measured on a picture of this many frames' sides.
constexpr int extentRoom = 3;
// Channel differences below this are noise of the drawing.
constexpr int noiseLevel = 24;
// A gesture that moves less than this is not offered; two gestures are told apart when
// they differ by at least the larger of the floor and the share of the smaller score.
constexpr double leastScore = 0.015;
constexpr double apartFloor = 0.01;
constexpr double apartShare = 0.3;
// distinct tops its choice up to this many, even with gestures that move less than `leastScore`.
constexpr int fewestClips = 3;
constexpr std::size_t mainRowLength = 8;
// The channels paintFace puts back to rest for FaceMotion::held, after the gesture has written its
// pose.
constexpr std::array<Channel, 5> motionChannels {
    Channel::headTilt, Channel::faceScale, Channel::bodyOffsetX, Channel::bodyOffsetY, Channel::bodyStretch,
};

// The pixels drawn in a picture: those whose alpha is above `drawnAlpha`; empty when none.
QRect drawnBox(const QImage& picture)
{
    // The rows are read as QRgb below, which holds only for a 32-bit ARGB layout.
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The bounds start inside out, so the first drawn pixel sets all four; `right` stays -1 when
    // there is none.
    int left = image.width();
    int top = image.height();
    int right = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(row[x]) > drawnAlpha) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    // QRect takes both corners as included: left 10 and right 19 give a width of 10.
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Gives the engine the style's channels, durations and rate. gestureSeconds and paintFace both go
// through here, so the length reported and the pose drawn rest on the same settings.
void tune(GestureEngine& engine, const EyeConfig& config)
{
    const EyeStyleSpec& spec = styleSpec(config.style);
    GestureFeed& feed = engine.feed();
    feed.mood = EyeMood::alert;
    feed.playable = capability::styleChannels(config.style);
    feed.scales = spec.gestureDurations;
    feed.rate = spec.gestureTimeScale();
}

std::string sha1Hex(const std::string& text, int digits)
{
    // SHA-1 gives 40 hex digits, of which the first `digits` are kept.
    const QByteArray hash
        = QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha1).toHex().left(digits);
    return hash.toStdString();
}

// The premultiplied RGBA bytes of a picture.
std::vector<std::uint8_t> rgbaBytes(const QImage& image, QRect region)
{
    // In this format the bytes lie as R, G, B, A in memory on every platform; area depends on
    // alpha being the fourth.
    const QImage rgba = image.copy(region).convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(rgba.width()) * rgba.height() * 4);
    const auto rowBytes = static_cast<std::size_t>(rgba.width()) * 4;
    for (int y = 0; y < rgba.height(); ++y)
        std::copy_n(rgba.constScanLine(y), rowBytes, bytes.data() + rowBytes * y);
    return bytes;
}

// A new QImage has undefined pixels, so it must be filled before anything is blended onto it or
// measured.
QImage clearPicture(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

}

double gestureSeconds(const EyeConfig& config, EyeGesture gesture)
{
    // A throwaway engine is enough: the length comes from the tuned feed, and no gesture has to be
    // started.
    GestureEngine engine(clipSeed);
    tune(engine, config);
    return engine.durationOf(gesture);
}

// A gesture of 1 s gives n = 15: 4 rest frames, 16 from 0/15 to 15/15 and 4 rest frames, 24 in
// all.
std::vector<double> frameFractions(double durationS)
{
    // std::clamp would let NaN through, and the cast to int below would then be undefined; a
    // length that is not finite becomes the shortest clip.
    const double duration = std::isfinite(durationS) ? std::clamp(durationS, shortestClipS, longestClipS) : shortestClipS;
    // The shortest clip gives 0.6 x 15 = 9, so `n` is never zero in the division below.
    const auto n = static_cast<int>(roundHalfAway(duration * framesPerSecond));
    std::vector<double> fractions;
    fractions.reserve(static_cast<std::size_t>(n) + 1 + 2 * holdFrames);
    fractions.insert(fractions.end(), holdFrames, 0.0);
    for (int k = 0; k <= n; ++k)
        fractions.push_back(static_cast<double>(k) / n);
    fractions.insert(fractions.end(), holdFrames, 0.0);
    return fractions;
}

std::string gifKey(std::string_view appVersion, const EyeConfig& config, EyeGesture gesture)
{
    const std::string version = sha1Hex(std::string(appVersion) + " r" + std::string(renderRevision), 8);
    // The settings are hashed as the JSON of their prefs, so a change in a stored setting changes
    // the key without being listed here.
    const std::string settings = jsonFromValue(Value(config.toPrefs())).dump();
    // The bars keep neighbouring parts from running together. The gesture goes in by its enum
    // name, so a new label in `clips` leaves the key as it was.
    const std::string clip = settings + "|" + std::string(enumName(gesture)) + "|" + std::to_string(clipSide) + "|"
        + std::to_string(framesPerSecond);
    return version + "_" + sha1Hex(clip, 20);
}

std::string versionPart(std::string_view key)
{
    // Without a "_" find gives npos, and the whole key is returned.
    return std::string(key.substr(0, key.find('_')));
}

EyeConfig asDrawn(const EyeConfig& config)
{
    EyeConfig drawn = config;
    // A default-made config supplies the default scale and spacing, so they follow EyeConfig if it
    // changes.
    const EyeConfig fresh;
    drawn.floatingEyeScale = fresh.floatingEyeScale;
    drawn.floatingEyeSpacing = fresh.floatingEyeSpacing;
    return drawn;
}

// Sets up a drive in the alert mood's rest state, lets the gesture write its pose at `fraction`,
// optionally takes the body motion out again, and paints the scene under the fit.
void paintFace(Canvas& canvas, const EyeConfig& config, std::optional<EyeGesture> gesture, double fraction, int size,
    Background background, const std::optional<Fit>& fit, FaceMotion motion)
{
    const MoodProfile& profile = MoodProfile::of(EyeMood::alert);
    GestureEngine engine(clipSeed);
    tune(engine, config);
    EyeDrive drive;
    drive.reset(profile.lidDroop);
    drive.setRestMouth(profile.restMouth);
    if (gesture) {
        // Seeking picks the moment; advancing by zero then writes the pose into the drive without
        // moving on from it.
        engine.seek(*gesture, fraction);
        engine.advance(drive, profile, 0.0);
    }
    // This must follow the gesture, whose values it overwrites. A scale channel rests at 1, as 0
    // would shrink the face to nothing; the others rest at 0.
    if (motion == FaceMotion::held)
        for (const Channel channel : motionChannels)
            drive.pose.set(channel, kindOf(channel) == ChannelKind::scale ? 1.0 : 0.0);
    // drawnExtent and cells paint several faces on one canvas, so the fit's transform must not
    // outlast the call.
    canvas.save();
    if (fit) {
        // Translating before scaling puts a point p at offset + scale x p, the form in which
        // clipFit and fitOf work out their offsets.
        canvas.translate(fit->offset);
        canvas.scale(fit->scale);
    }
    const EyeSceneParams params { .config = config,
        .drive = drive,
        .gazeLeft = {},
        .gazeRight = {},
        .scale = clipFaceScale,
        .surface = EyeSurface::floating,
        .paintBackground = background == Background::painted,
        .showWish = true };
    EyeScene::paint(canvas, QSizeF(size, size), params);
    canvas.restore();
}

QImage frame(const EyeConfig& config, std::optional<EyeGesture> gesture, int size, Background background, double fraction)
{
    QImage image = clearPicture(size, size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    {
        // The inner block destroys the canvas while its painter is still active.
        Canvas canvas(painter);
        paintFace(canvas, config, gesture, fraction, size, background);
    }
    painter.end();
    return image;
}

void paintWatermark(QPainter& painter, int side)
{
    QFont font;
    // Sized in device pixels whatever the picture's resolution.
    font.setPointSizeF(watermarkPixels * 72.0 / painter.device()->logicalDpiY());
    font.setWeight(QFont::Bold);
    // Measured for the painter's device, so the box matches the text at that device's resolution.
    const QFontMetricsF metrics(font, painter.device());
    const QString text = qtext(watermarkText);
    const QSizeF box(metrics.horizontalAdvance(text), metrics.height());
    const QPointF topLeft(side - box.width() - watermarkRight, side - box.height() - watermarkBottom);
    painter.save();
    painter.setFont(font);
    painter.setOpacity(watermarkOpacity);
    painter.setPen(Qt::white);
    // In a right-to-left layout Qt would mirror AlignLeft, so the direction is pinned.
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.drawText(QRectF(topLeft, box), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip, text);
    painter.restore();
}

QRectF drawnExtent(
    const EyeConfig& config, std::span<const std::pair<std::optional<EyeGesture>, double>> samples, int size)
{
    // The frame sits in the middle of a picture three times its side: a pet reaching a
    // whole frame past each edge is still measured whole.
    const int side = size * extentRoom;
    QImage picture = clearPicture(side, side);
    {
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        Canvas canvas(painter);
        // Moves the frame to the middle third: at size 96 the picture is 288 wide and the frame
        // covers 96 to 191.
        const Fit centred { 1.0, QPointF(size, size) };
        // The faces are painted over one another without clearing, so a single box round the
        // result covers them all.
        for (const auto& [gesture, fraction] : samples)
            paintFace(canvas, config, gesture, fraction, size, Background::transparent, centred);
    }
    const QRect drawn = drawnBox(picture);
    // Back to frame coordinates: with size 96, column 90 of the picture becomes -6, six pixels
    // past the left edge.
    return drawn.isEmpty() ? QRectF() : QRectF(drawn).translated(-size, -size);
}

Fit clipFit(const EyeConfig& config, EyeGesture gesture)
{
    // The rest face is measured too, since each clip starts and ends with it.
    std::vector<std::pair<std::optional<EyeGesture>, double>> samples { { std::nullopt, 0.0 } };
    for (const double fraction : measuredFractions)
        samples.emplace_back(gesture, fraction);
    // Measured small: the extent grows with the frame.
    const double toClip = double(clipSide) / cellSide;
    const QRectF extent = drawnExtent(asDrawn(config), samples, cellSide);
    const QRectF inClip(extent.topLeft() * toClip, extent.size() * toClip);
    // 0.04 x 360 = 14.4 pixels at each edge, which leaves a room 331.2 wide.
    const double margin = clipMargin * clipSide;
    const QRectF room(margin, margin, clipSide - 2 * margin, clipSide - 2 * margin);
    // The default fit means no change, and clipFrame compares against it. Leaving here on an empty
    // extent also keeps the divisions below from a zero side.
    if (inClip.isEmpty() || room.contains(inClip))
        return Fit {};
    // Capped at 1, so a pet is never enlarged; one that is only off centre is just moved. An
    // extent 414 wide and 300 high gives 331.2 / 414 = 0.8.
    const double scale = std::min({ 1.0, room.width() / inClip.width(), room.height() / inClip.height() });
    const QPointF middle(clipSide / 2.0, clipSide / 2.0);
    // Takes the extent's centre to the clip's: a centre at x = 200 with scale 0.8 gives an offset
    // of 180 - 160 = 20.
    return Fit { scale, middle - inClip.center() * scale };
}

QByteArray clipFrame(const EyeConfig& config, EyeGesture gesture, double fraction, const Fit& fit, QImage& scratch)
{
    // The scratch picture is made anew only when its size or format is wrong, so a caller may
    // start with an empty QImage and pass it again for each frame.
    if (scratch.size() != QSize(clipSide, clipSide) || scratch.format() != QImage::Format_RGBA8888_Premultiplied)
        scratch = QImage(clipSide, clipSide, QImage::Format_RGBA8888_Premultiplied);
    // It still holds the previous frame, which would show through.
    scratch.fill(Qt::transparent);
    {
        QPainter painter(&scratch);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        {
            Canvas canvas(painter);
            const EyeConfig drawn = asDrawn(config);
            // A smaller face paints a smaller background: the whole frame gets the face's.
            if (fit != Fit {})
                canvas.drawRect(QRectF(0, 0, clipSide, clipSide), Paint::fill(drawn.background()));
            paintFace(canvas, drawn, gesture, fraction, clipSide, Background::painted, fit);
        }
        // Comes after the face, so the mark lies on top, and outside the fit, so it keeps its size
        // and place when the pet is made smaller.
        paintWatermark(painter, clipSide);
    }
    // Left uninitialised because the loop below writes all 360 x 360 x 4 bytes.
    QByteArray bytes(static_cast<qsizetype>(clipSide) * clipSide * 4, Qt::Uninitialized);
    const auto rowBytes = static_cast<std::size_t>(clipSide) * 4;
    for (int y = 0; y < clipSide; ++y)
        std::copy_n(scratch.constScanLine(y), rowBytes, bytes.data() + rowBytes * y);
    return bytes;
}

Fit fitOf(const QImage& rest)
{
    const QRect drawn = drawnBox(rest);
    if (drawn.isEmpty())
        return Fit {};
    const double half = cellSide / 2.0;
    // 0.78 x 96 = 74.88 over the longer side: a face 40 x 30 gets 1.872. Unlike clipFit, this also
    // enlarges.
    const double s = fitShare * cellSide / std::max(drawn.width(), drawn.height());
    // The + 1 is there because QRect's right and bottom are the last drawn pixels: columns 20 to
    // 59 have their middle at 40. With s = 1.872 the x offset is 48 - 74.88 = -26.88.
    return Fit { s, QPointF(half - (drawn.left() + drawn.right() + 1) / 2.0 * s, half - (drawn.top() + drawn.bottom() + 1) / 2.0 * s) };
}

Fit fitFor(const EyeConfig& config)
{
    return fitOf(frame(config, std::nullopt, cellSide, Background::transparent, 0.0));
}

std::vector<Cell> cells(
    const EyeConfig& config, std::span<const std::pair<std::optional<EyeGesture>, double>> samples, const Fit& fit)
{
    if (samples.empty())
        return {};
    const EyeConfig drawn = asDrawn(config);
    const int count = static_cast<int>(samples.size());
    // One wide picture with a square per sample: five samples make it 480 x 96.
    QImage strip = clearPicture(cellSide * count, cellSide);
    {
        QPainter painter(&strip);
        painter.setRenderHint(QPainter::Antialiasing);
        Canvas canvas(painter);
        for (int i = 0; i < count; ++i) {
            canvas.save();
            canvas.translate(cellSide * i, 0);
            // Without the clip, a prop reaching past its square would be measured in the
            // neighbour's cell.
            canvas.clipRect(QRectF(0, 0, cellSide, cellSide));
            paintFace(canvas, drawn, samples[i].first, samples[i].second, cellSide, Background::transparent, fit,
                FaceMotion::held);
            canvas.restore();
        }
    }
    std::vector<Cell> out;
    out.reserve(samples.size());
    // The strip is cut up only after the block above has ended its painter.
    for (int i = 0; i < count; ++i)
        out.push_back(rgbaBytes(strip, QRect(cellSide * i, 0, cellSide, cellSide)));
    return out;
}

int area(const Cell& cell)
{
    int drawn = 0;
    for (std::size_t i = 3; i < cell.size(); i += 4)
        drawn += cell[i] > drawnAlpha ? 1 : 0;
    // At least 1, so that an empty cell does not lead to a division by zero.
    return std::max(drawn, 1);
}

// A hundred pixels changed by the full 255 on a face of area 1000 give 0.1. The result can pass 1
// when more pixels change than the face covers.
double difference(const Cell& a, const Cell& b, int area)
{
    // Only the length both cells have is compared; an empty cell gives 0.
    const std::size_t n = std::min(a.size(), b.size());
    double sum = 0;
    for (std::size_t i = 0; i + 3 < n; i += 4) {
        int m = 0;
        for (std::size_t c = 0; c < 4; ++c)
            m = std::max(m, std::abs(int(a[i + c]) - int(b[i + c])));
        if (m >= noiseLevel)
            sum += m;
    }
    return sum / (std::max(area, 1) * 255.0);
}

GestureScore scoreOf(int index, std::vector<Cell> measured, const Cell& base, int area)
{
    // Starting below zero lets the first moment win even with no difference, so the fraction and
    // cell get filled in. With nothing measured the score ends as 0 and the cell stays empty.
    GestureScore best { .index = index, .score = -1.0 };
    for (std::size_t i = 0; i < measured.size() && i < measuredFractions.size(); ++i) {
        const double d = difference(measured[i], base, area);
        // Strictly greater, so the earliest of equal moments is kept.
        if (d > best.score) {
            best.score = d;
            best.fraction = measuredFractions[i];
            // The cell can be moved out because the loop never comes back to it.
            best.cell = std::move(measured[i]);
        }
    }
    best.score = std::max(best.score, 0.0);
    return best;
}

std::vector<int> distinct(std::span<const GestureScore> scores, int area, int limit)
{
    std::vector<std::size_t> chosen;
    for (std::size_t i = 0; i < scores.size() && static_cast<int>(chosen.size()) < limit; ++i) {
        const GestureScore& candidate = scores[i];
        if (candidate.score < leastScore)
            continue;
        // With nothing chosen yet this holds, so the first gesture that moves enough is taken.
        const bool apart = std::all_of(chosen.begin(), chosen.end(), [&](std::size_t j) {
            const GestureScore& other = scores[j];
            // Scores 0.1 and 0.5 need a difference of 0.3 x 0.1 = 0.03; with 0.02 and 0.5 the
            // share is only 0.006, so the floor of 0.01 applies.
            const double needed = std::max(apartFloor, apartShare * std::min(candidate.score, other.score));
            return difference(candidate.cell, other.cell, area) >= needed;
        });
        if (apart)
            chosen.push_back(i);
    }
    // The top-up looks at the score alone, neither at `leastScore` nor at likeness, and appends
    // its picks after those in list order.
    if (static_cast<int>(chosen.size()) < fewestClips) {
        std::vector<std::size_t> rest;
        for (std::size_t i = 0; i < scores.size(); ++i)
            if (std::find(chosen.begin(), chosen.end(), i) == chosen.end())
                rest.push_back(i);
        std::stable_sort(rest.begin(), rest.end(), [&](std::size_t a, std::size_t b) { return scores[a].score > scores[b].score; });
        for (std::size_t i = 0; i < rest.size() && static_cast<int>(chosen.size()) < fewestClips; ++i)
            chosen.push_back(rest[i]);
    }
    std::vector<int> indexes;
    indexes.reserve(chosen.size());
    // Positions in `scores` become the gestures' own indexes, which need not be the same.
    for (const std::size_t i : chosen)
        indexes.push_back(scores[i].index);
    return indexes;
}

namespace {

int shareCountOf(const Clip& clip, const std::map<std::string, int>& shareCounts)
{
    // The counts are keyed by the gesture's enum name, not the clip's label; a gesture not in the
    // map counts as 0.
    const auto found = shareCounts.find(std::string(enumName(clip.gesture)));
    return found == shareCounts.end() ? 0 : found->second;
}

}

std::vector<Clip> mainRow(std::span<const Clip> offered, const std::map<std::string, int>& shareCounts)
{
    // Which clips make the row: indexes into `offered`, the most shared first.
    std::vector<std::size_t> chosen(offered.size());
    std::iota(chosen.begin(), chosen.end(), std::size_t { 0 });
    // A stable sort keeps equal counts in list order, so clips never shared fill the places left
    // over from the front.
    std::stable_sort(chosen.begin(), chosen.end(), [&](std::size_t a, std::size_t b) {
        return shareCountOf(offered[a], shareCounts) > shareCountOf(offered[b], shareCounts);
    });
    if (chosen.size() > mainRowLength)
        chosen.resize(mainRowLength);
    // Sorting by index restores the list order. With ten clips offered and only index 9 shared,
    // the row is 0 to 6 and then 9.
    std::sort(chosen.begin(), chosen.end());
    std::vector<Clip> row;
    row.reserve(chosen.size());
    for (const std::size_t i : chosen)
        row.push_back(offered[i]);
    return row;
}

std::optional<EyeGesture> mostShared(std::span<const Clip> row, const std::map<std::string, int>& shareCounts)
{
    // Of equals the first wins, as max_element keeps the first largest.
    const auto most
        = std::ranges::max_element(row, std::less<>(), [&](const Clip& clip) { return shareCountOf(clip, shareCounts); });
    // For an empty row max_element gives the end, which must not be read.
    return most == row.end() ? std::nullopt : std::optional(most->gesture);
}

}
