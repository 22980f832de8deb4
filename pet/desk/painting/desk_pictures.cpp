#include "pet/desk/painting/desk_pictures.h"

#include "pet/desk/painting/desk_scene.h"
#include "pet/face/eyes_model.h"
#include "toolkit/clear_picture.h"
#include "toolkit/inked_bounds.h"
#include "toolkit/numbers.h"
#include "toolkit/opaque_pixels.h"
#include "toolkit/opaque_region.h"
#include "toolkit/pixel_rect.h"

#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <utility>

namespace pemmo {

namespace {

// Room around where a piece may draw, device pixels, for edges that round outward.
constexpr int edgePx = 2;
// No piece or layer is drawn larger than this on either side.
constexpr int largestPx = 4096;
// New pieces are drawn in goes of at most this many rows of pixels.
constexpr int scratchRows = 1024;

// The bytes of a picture of this size.
qsizetype bytesOf(int width, int height)
{
    return qsizetype { width } * height * 4;
}

// Part of `picture` as a picture of its own, sharing its pixels.
QImage within(const QImage& picture, const QRect& area)
{
    return QImage(picture.constBits() + static_cast<qsizetype>(area.y()) * picture.bytesPerLine()
            + static_cast<qsizetype>(area.x()) * 4,
        area.width(), area.height(), picture.bytesPerLine(), picture.format());
}

// The device pixels that cover `points`.
QRect devicePixels(const QRectF& points, double pixelRatio)
{
    return coveringPixels(QRectF(points.topLeft() * pixelRatio, points.size() * pixelRatio));
}

// Averages a picture drawn finer than it shows, laid by `laid`, over each pixel it shows.
// Laying it then weighs its pixels bilinearly, a tent one of its own pixels to either side
// of each point: the box is narrowed by as much, so that the two together blur as much as
// a drawing anti-aliased where it shows (their variances add, in its own pixels, for a
// picture k times finer than it shows and a box w wide: w² / 12 + 1 / 6 = k² / 12).
void average(PixelBoxFilter& filter, QImage& picture, const QRect& area, const QTransform& laid)
{
    const double scale = std::sqrt(std::abs(laid.determinant()));
    if (!(scale > 0))
        return;
    const double fineness = 1 / scale;
    filter.apply(picture, area, std::sqrt(std::max(0.0, fineness * fineness - 2)));
}

bool fits(const QRect& area)
{
    return !area.isEmpty() && area.width() <= largestPx && area.height() <= largestPx;
}

// Makes `scratch` a picture of at least this size. One that fits in `room` (made once, of
// DeskPictures::scratchBytes) is laid on it, so pieces of changing shapes are drawn on the
// same pixels frame after frame instead of each on a new picture; a larger one gets pixels
// of its own.
void fitScratch(QImage& scratch, std::unique_ptr<uchar[]>& room, int width, int height)
{
    if (scratch.width() >= width && scratch.height() >= height)
        return;
    if (bytesOf(width, height) > DeskPictures::scratchBytes) {
        scratch = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
        return;
    }
    if (!room)
        room = std::make_unique_for_overwrite<uchar[]>(DeskPictures::scratchBytes);
    scratch = QImage(room.get(), width, height, width * 4, QImage::Format_ARGB32_Premultiplied);
}

}

DeskPictures::DeskPictures(KeptPictures& kept)
    : m_kept(kept)
{
    m_laid.reserve(slotCount);
    m_drawing.reserve(EyeScene::maxPieces);
    m_sayings.reserve(sayingPlaces);
}

DeskPictures::~DeskPictures()
{
    forget();
}

void DeskPictures::forget()
{
    for (auto* kept : { &m_appearances, &m_ways }) {
        for (const auto& [key, appearance] : *kept) {
            if (appearance.id != KeptPictures::none)
                m_kept.drop(appearance.id);
        }
        kept->clear();
    }
    m_bytes = 0;
    m_waysBytes = 0;
    for (Layer* layer : { &m_behind, &m_saying, &m_front }) {
        emptyLayer(*layer);
        dropPages(*layer);
        *layer = Layer {};
    }
    dropSayings();
    m_laid.clear();
    m_covered.clear();
    m_coveredAt.clear();
    m_shapeParts.clear();
    m_bounds = QRect();
}

void DeskPictures::begin(DeskScene& scene, const DeskSceneFrame& frame, double pixelRatio, const PieceSteps& steps)
{
    if (&scene == m_scene && scene.drawings() == m_drawings && frame.size == m_size && pixelRatio == m_ratio
        && steps == m_steps)
        return;
    forget();
    m_scene = &scene;
    m_drawings = scene.drawings();
    m_size = frame.size;
    m_ratio = pixelRatio;
    m_steps = steps;
}

void DeskPictures::lay(DeskScene& scene, const DeskSceneFrame& frame, double pixelRatio, const PieceSteps& steps)
{
    m_laid.clear();
    m_bounds = QRect();
    if (!frame.model)
        return;
    begin(scene, frame, pixelRatio, steps);
    ++m_frame;
    const QPointF petPixels = (frame.petTopLeft - frame.windowTopLeft) * pixelRatio;
    m_petAt = QPoint(static_cast<int>(std::lround(petPixels.x())), static_cast<int>(std::lround(petPixels.y())));
    DeskSceneFrame placed = frame;
    placed.petTopLeft = QPointF(m_petAt) / pixelRatio + frame.windowTopLeft;
    const int count = scene.petPieces(placed, pixelRatio, m_steps, m_pieces);

    m_drawing.clear();
    // Where a piece that cannot tell may draw: the pet's reach, from its top-left.
    const QRect reach = devicePixels(DeskScene::petBounds(placed).translated(placed.windowTopLeft - placed.petTopLeft), pixelRatio);
    for (int i = 0; i < count; ++i) {
        const RigPiece& piece = m_pieces[static_cast<std::size_t>(i)];
        Appearance*& found = m_pieceAppearances[static_cast<std::size_t>(i)];
        if (const auto kept = m_appearances.find(piece.key); kept != m_appearances.end()) {
            found = &kept->second;
            continue;
        }
        found = nullptr;
        if (piece.picture) {
            // Its picture is kept as far as it is inked, and laid by its transform wherever it
            // lies: the server samples none of the clear room around it.
            found = &(m_appearances[piece.key]
                = keepPicture(*piece.picture, inkedBounds(*piece.picture).value_or(QRect()), QPoint()));
            continue;
        }
        const QRect area = piece.area.isEmpty() ? reach : coveringPixels(piece.area).adjusted(-edgePx, -edgePx, edgePx, edgePx);
        m_drawing.push_back({ piece, area, QRect() });
    }
    const QRect sceneArea = devicePixels(DeskScene::bounds(placed), pixelRatio);
    drawLayer(m_behind, scene.drawsBehind(placed), sceneArea);
    laySaying(DeskScene::sayingApart(placed), devicePixels(DeskScene::sayingBounds(placed), pixelRatio), sceneArea);
    drawLayer(m_front, scene.drawsInFront(placed), sceneArea);
    drawPieces(scene, placed, pixelRatio);
    keepSaying();

    m_covered.clear();
    m_coveredAt.clear();
    const auto put = [&](const KeptPictures::Laid& laid, const QRegion* covered, const QTransform& at) {
        m_laid.push_back(laid);
        const bool shows = laid.id != KeptPictures::none;
        if (shows)
            m_bounds |= laid.pixels;
        m_covered.push_back(shows ? covered : nullptr);
        m_coveredAt.push_back(at);
    };
    const auto putAt = [&](KeptPictures::Id id, const QRect& pixels, const QRegion* covered, QPoint at) {
        put({ id, pixels.translated(at) }, covered, QTransform::fromTranslate(at.x(), at.y()));
    };
    const auto putLayer = [&](const Layer& layer) {
        put({ .id = layer.id, .pixels = layer.pixels, .from = layer.serverInked.topLeft(), .drawing = layer.drawing },
            &layer.covered, QTransform());
    };
    const QTransform petAt = QTransform::fromTranslate(m_petAt.x(), m_petAt.y());
    putLayer(m_behind);
    if (m_sayingShown) {
        const SayingPicture& saying = m_sayings[*m_sayingShown];
        putAt(saying.id, saying.pixels, &saying.covered, m_sayingMoved);
    } else {
        put({}, nullptr, QTransform());
    }
    for (int i = 0; i < count; ++i) {
        const RigPiece& piece = m_pieces[static_cast<std::size_t>(i)];
        Appearance* const found = m_pieceAppearances[static_cast<std::size_t>(i)];
        Appearance& appearance = found ? *found : m_appearances[piece.key];
        appearance.laidAt = m_frame;
        if (piece.laidByTransform()) {
            const std::optional<Way> way = wayOf(piece.key, appearance, piece.laid * petAt);
            if (!way) {
                put({}, nullptr, QTransform());
                continue;
            }
            if (const Appearance* copy = resampled(*way, appearance)) {
                putAt(copy->id, copy->pixels, &copy->covered, way->whole);
                continue;
            }
            const QTransform at = way->local * QTransform::fromTranslate(way->whole.x(), way->whole.y());
            // Resampled, it reaches into the pixels around where it lands.
            const QRect pixels = coveringPixels(at.mapRect(QRectF(appearance.pixels))).adjusted(-1, -1, 1, 1);
            const QPoint from = appearance.pixels.topLeft();
            put({ appearance.id, pixels, QTransform::fromTranslate(from.x(), from.y()) * at, true }, &appearance.covered, at);
            continue;
        }
        // A piece that shifts lies the whole pixels its place moved since it was drawn.
        const QPointF moved = piece.shifts ? piece.origin - appearance.origin : QPointF();
        putAt(appearance.id, appearance.pixels, &appearance.covered,
            m_petAt + QPoint(static_cast<int>(std::lround(moved.x())), static_cast<int>(std::lround(moved.y()))));
    }
    putLayer(m_front);
    keepWithin(m_appearances, m_bytes, keptBytes, keptAppearances);
    keepWithin(m_ways, m_waysBytes, waysBytes, waysKept);
    if (m_sayingShown)
        m_saying.shownAt = m_frame;
    for (Layer* layer : { &m_behind, &m_saying, &m_front })
        keepPagesWhileShown(*layer);
    // A first frame's picture is not kept for the small ones that follow.
    if (m_scratch.sizeInBytes() > scratchBytes)
        m_scratch = QImage();
}

void DeskPictures::keepCovered(bool keep)
{
    if (keep == m_keepsCovered)
        return;
    m_keepsCovered = keep;
    if (keep) {
        forget();
        return;
    }
    m_shapeParts.clear();
    for (auto* kept : { &m_appearances, &m_ways }) {
        for (auto& [key, appearance] : *kept)
            appearance.covered = QRegion();
    }
    for (Layer* layer : { &m_behind, &m_saying, &m_front })
        layer->covered = QRegion();
    for (SayingPicture& saying : m_sayings)
        saying.covered = QRegion();
}

void DeskPictures::fadeByShape(bool on)
{
    if (on == m_fadesByShape)
        return;
    m_fadesByShape = on;
    // What was drawn the other way is drawn again.
    forget();
}

void DeskPictures::drawPieces(DeskScene& scene, const DeskSceneFrame& frame, double pixelRatio)
{
    for (Drawing& drawing : m_drawing) {
        if (!fits(drawing.scratch))
            drawing.scratch = QRect();
    }
    // Drawn one under another in one picture, on one pool thread in one go, the layers due
    // with the first: the raster engine then shares no blend out over the pool, and a frame
    // of new appearances and layers costs one hand-over. A first frame's many pieces go in
    // a few goes, to keep the picture small.
    bool layersDue = m_behind.due || m_saying.due || m_front.due;
    for (std::size_t first = 0; first < m_drawing.size() || layersDue;) {
        int width = 0;
        int height = 0;
        std::size_t end = first;
        const auto fitsBatch = [&](const QRect& next) {
            return height + next.height() <= scratchRows
                && bytesOf(std::max(width, next.width()), height + next.height()) <= scratchBytes;
        };
        while (end < m_drawing.size() && (end == first || fitsBatch(m_drawing[end].scratch))) {
            width = std::max(width, m_drawing[end].scratch.width());
            height += m_drawing[end].scratch.height();
            ++end;
        }
        const std::span<Drawing> batch(m_drawing.begin() + static_cast<std::ptrdiff_t>(first), m_drawing.begin() + static_cast<std::ptrdiff_t>(end));
        first = end;
        const bool withLayers = std::exchange(layersDue, false);
        if (!batch.empty())
            fitScratch(m_scratch, m_scratchRoom, width, height);
        ++m_handOvers;
        m_thread.run([&] {
            if (withLayers) {
                for (Layer* layer : { &m_behind, &m_saying, &m_front }) {
                    if (layer->due)
                        paintLayer(scene, frame, pixelRatio, *layer);
                }
            }
            if (batch.empty())
                return;
            QPainter painter(&m_scratch);
            int top = 0;
            for (Drawing& drawing : batch) {
                const QRect at(QPoint(0, top), drawing.scratch.size());
                top += at.height();
                if (at.isEmpty())
                    continue;
                painter.setCompositionMode(QPainter::CompositionMode_Source);
                painter.fillRect(at, Qt::transparent);
                painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
                painter.save();
                painter.setRenderHint(QPainter::Antialiasing);
                painter.setClipRect(at);
                painter.translate(at.topLeft() - drawing.scratch.topLeft());
                m_canvas.begin(painter);
                scene.paintPetPiece(m_canvas, frame, pixelRatio, drawing.piece);
                m_canvas.end();
                painter.restore();
            }
            painter.end();
            top = 0;
            for (Drawing& drawing : batch) {
                const QRect at(QPoint(0, top), drawing.scratch.size());
                top += at.height();
                if (at.isEmpty())
                    continue;
                if (drawing.piece.averaged)
                    average(m_filter, m_scratch, at, drawing.piece.laid);
                drawing.inked = inkedBounds(within(m_scratch, at)).value_or(QRect()).translated(at.topLeft());
            }
        });
        if (withLayers) {
            for (Layer* layer : { &m_behind, &m_saying, &m_front }) {
                if (std::exchange(layer->due, false))
                    keepLayer(*layer);
            }
        }
        int top = 0;
        for (const Drawing& drawing : batch) {
            const QPoint at = drawing.scratch.topLeft() - QPoint(0, top);
            top += drawing.scratch.height();
            Appearance& appearance = m_appearances[drawing.piece.key];
            appearance = keepPicture(m_scratch, drawing.inked, at);
            appearance.origin = drawing.piece.origin;
        }
    }
}

void DeskPictures::paintLayer(DeskScene& scene, const DeskSceneFrame& frame, double pixelRatio, Layer& layer)
{
    QImage& page = layer.pages[layer.page];
    QRect& inked = layer.inked[layer.page];
    const QRect at(QPoint(0, 0), layer.area.size());
    if (page.width() < at.width() || page.height() < at.height()) {
        // Clear as it comes from the system: of a page as large as the traces' whole way,
        // only what is drawn on or looked at takes time and memory.
        page = clearPicture(grownFor(page.size(), at.size()));
        inked = QRect();
    }
    QPainter painter(&page);
    // Beyond what it inked last, the page is still clear.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(inked, Qt::transparent);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(at);
    painter.translate(-layer.area.topLeft());
    painter.scale(pixelRatio, pixelRatio);
    // A window that cannot blend shows a bubble, a cloud or a find whole as it stands, and
    // thins it out only as it fades.
    m_canvas.setOpaqueOn(m_fadesByShape ? std::optional<QPoint>(layer.area.topLeft()) : std::nullopt);
    m_canvas.begin(painter);
    if (&layer == &m_behind)
        scene.paintBehind(m_canvas, frame);
    else if (&layer == &m_saying)
        scene.paintSaying(m_canvas, frame);
    else
        scene.paintFront(m_canvas, frame);
    // Traces reach over a small part of their page: only what was drawn on is looked at.
    const QRect drawn = m_canvas.takeDrawn() & at;
    m_canvas.end();
    m_canvas.setOpaqueOn(std::nullopt);
    painter.end();
    if (m_fadesByShape && !drawn.isEmpty())
        ditherIntoShape(page, drawn, layer.area.topLeft());
    const std::optional<QRect> found = drawn.isEmpty() ? std::nullopt : inkedBounds(within(page, drawn));
    inked = found ? found->translated(drawn.topLeft()) : QRect();
}

std::vector<RigPiece> DeskPictures::drawnLast() const
{
    std::vector<RigPiece> pieces;
    pieces.reserve(m_drawing.size());
    for (const Drawing& drawing : m_drawing)
        pieces.push_back(drawing.piece);
    return pieces;
}

DeskPictures::Appearance DeskPictures::keepPicture(const QImage& scratch, const QRect& inked, QPoint at)
{
    ++m_drawnCount;
    if (inked.isEmpty())
        return {};
    const QImage picture = within(scratch, inked);
    Appearance appearance { .id = m_kept.keep(picture),
        .pixels = inked.translated(at),
        .covered = m_keepsCovered ? opaqueRegion(picture, inked.topLeft() + at) : QRegion(),
        .laidAt = m_frame,
        .bytes = std::int64_t { inked.width() } * inked.height() * 4 };
    if (appearance.id == KeptPictures::none)
        return {};
    m_bytes += appearance.bytes;
    return appearance;
}

void DeskPictures::drawLayer(Layer& layer, bool shows, const QRect& area)
{
    if (shows && fits(area)) {
        ++m_layersDrawn;
        layer.due = true;
        layer.area = area;
        layer.shownAt = m_frame;
        return;
    }
    emptyLayer(layer);
}

void DeskPictures::laySaying(const std::optional<SayingLook>& look, const QRect& bounds, const QRect& view)
{
    // Rounded to steps of twice `stepPx`, the bubble lies at most `stepPx` from where it is
    // drawn.
    constexpr std::int64_t perPixel = 4;
    static_assert(perPixel * 2 * stepPx == 1);
    static_assert(perPixel * perPixel <= sayingPlaces);
    const QRect area = bounds & view;
    // Where its box's top-left lies, in those steps.
    const std::optional<std::int64_t> x = look ? roundToInt(look->at.x() * m_ratio * perPixel) : std::nullopt;
    const std::optional<std::int64_t> y = look ? roundToInt(look->at.y() * m_ratio * perPixel) : std::nullopt;
    m_sayingShown.reset();
    if (!x || !y || !fits(area)) {
        dropSayings();
        drawLayer(m_saying, false, area);
        return;
    }
    // A bubble cut by the view's edge is drawn again wherever it moves.
    const auto cut = static_cast<std::uint64_t>(area != bounds ? m_frame : 0);
    const std::uint64_t lookKey = SpriteKey().add(look->key).add(m_ratio).add(cut).value();
    if (lookKey != m_sayingLook) {
        dropSayings();
        m_sayingLook = lookKey;
    }
    const std::int64_t phaseX = floorMod(*x, perPixel);
    const std::int64_t phaseY = floorMod(*y, perPixel);
    const QPoint whole(static_cast<int>((*x - phaseX) / perPixel), static_cast<int>((*y - phaseY) / perPixel));
    const auto place = static_cast<std::uint32_t>(phaseX + perPixel * phaseY);
    const auto found = std::ranges::find(m_sayings, place, &SayingPicture::place);
    if (found != m_sayings.end()) {
        m_sayingShown = static_cast<std::size_t>(found - m_sayings.begin());
        m_sayingMoved = whole - found->drawnAt;
        return;
    }
    drawLayer(m_saying, true, area);
    m_sayingDue = SayingPicture { .place = place, .drawnAt = whole };
}

void DeskPictures::keepSaying()
{
    if (!m_sayingDue)
        return;
    SayingPicture picture = *std::exchange(m_sayingDue, std::nullopt);
    // The picture drawn goes from the pages to the bubble's pictures, kept while it looks
    // the same.
    picture.id = std::exchange(m_saying.id, KeptPictures::none);
    picture.pixels = std::exchange(m_saying.pixels, QRect());
    picture.covered = std::exchange(m_saying.covered, QRegion());
    m_saying.picture = QImage();
    m_sayingShown = m_sayings.size();
    m_sayingMoved = QPoint();
    m_sayings.push_back(std::move(picture));
}

void DeskPictures::dropSayings()
{
    for (const SayingPicture& picture : m_sayings) {
        if (picture.id != KeptPictures::none)
            m_kept.drop(picture.id);
    }
    m_sayings.clear();
    m_sayingLook.reset();
    m_sayingShown.reset();
    m_sayingDue.reset();
}

void DeskPictures::keepLayer(Layer& layer)
{
    const QRect& inked = layer.inked[layer.page];
    if (inked.isEmpty()) {
        emptyLayer(layer);
        return;
    }
    const QImage drawn = within(layer.pages[layer.page], inked);
    const QRect pixels = inked.translated(layer.area.topLeft());
    if (pixels == layer.pixels && drawn == layer.picture)
        return;
    if (&layer == &m_saying) {
        if (layer.id != KeptPictures::none)
            m_kept.drop(layer.id);
        layer.id = m_kept.keep(drawn);
    } else {
        putOnServer(layer, drawn, inked);
    }
    layer.picture = drawn;
    layer.page = 1 - layer.page;
    m_layerBytes += std::int64_t { inked.width() } * inked.height() * 4;
    layer.pixels = pixels;
    layer.covered = m_keepsCovered ? opaqueRegion(layer.picture, pixels.topLeft()) : QRegion();
}

void DeskPictures::putOnServer(Layer& layer, const QImage& drawn, const QRect& inked)
{
    const QSize size = layer.pages[layer.page].size();
    if (layer.server == KeptPictures::none || layer.serverSize.width() < size.width()
        || layer.serverSize.height() < size.height()) {
        m_kept.drop(layer.server);
        layer.server = m_kept.keepPage(size);
        layer.serverSize = size;
        layer.serverInked = QRect();
    }
    layer.id = layer.server;
    if (layer.server == KeptPictures::none)
        return;
    m_kept.put(layer.server, drawn, inked.topLeft());
    for (const QRect& bare : bandsAround(layer.serverInked, inked)) {
        if (!bare.isEmpty())
            m_kept.clear(layer.server, bare);
    }
    layer.serverInked = inked;
    ++layer.drawing;
}

void DeskPictures::emptyLayer(Layer& layer)
{
    // The page on the server keeps its pixels: the next drawing clears what it does not ink.
    if (layer.id != KeptPictures::none && layer.id != layer.server)
        m_kept.drop(layer.id);
    layer.id = KeptPictures::none;
    layer.pixels = QRect();
    layer.picture = QImage();
    layer.covered = QRegion();
}

void DeskPictures::dropPages(Layer& layer)
{
    layer.pages = {};
    layer.inked = {};
    layer.page = 0;
    m_kept.drop(layer.server);
    layer.server = KeptPictures::none;
    layer.serverSize = QSize();
    layer.serverInked = QRect();
}

void DeskPictures::keepPagesWhileShown(Layer& layer)
{
    if (layer.id != KeptPictures::none) {
        layer.shownAt = m_frame;
        return;
    }
    if (m_frame - layer.shownAt > pagesKeptFrames)
        dropPages(layer);
}

std::optional<DeskPictures::Way> DeskPictures::wayOf(std::uint64_t key, const Appearance& source, const QTransform& at)
{
    // Finer than a piece's drawing is kept for: a small pet's edges are most of its pixels,
    // and laid a sixteenth of a pixel off they show it.
    constexpr std::int64_t perPixel = 32;
    static_assert(perPixel * stepPx == 4);
    if (!at.isAffine())
        return std::nullopt;
    const QRectF own(source.pixels);
    const QPointF centre = own.center();
    const double linearStep = stepPx / 2 / std::max(1.0, std::hypot(own.width(), own.height()) / 2);
    const QPointF lands = at.map(centre);
    const std::array<double, 6> values { at.m11() / linearStep, at.m12() / linearStep, at.m21() / linearStep,
        at.m22() / linearStep, lands.x() * perPixel, lands.y() * perPixel };
    std::array<std::int64_t, 6> steps {};
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Far beyond any window (or not finite): nothing of it shows.
        constexpr double largest = double { 1 << 28 };
        const std::optional<std::int64_t> step = roundToInt(values[i]);
        if (!step || std::abs(values[i]) > largest)
            return std::nullopt;
        steps[i] = *step;
    }
    const std::int64_t phaseX = floorMod(steps[4], perPixel);
    const std::int64_t phaseY = floorMod(steps[5], perPixel);
    SpriteKey wayKey;
    wayKey.add(key);
    for (const std::int64_t step : { steps[0], steps[1], steps[2], steps[3], phaseX, phaseY })
        wayKey.add(static_cast<std::uint64_t>(step));
    const auto stepped = [&](std::size_t i) { return static_cast<double>(steps[i]) * linearStep; };
    return Way { .key = wayKey.value(),
        .local = QTransform::fromTranslate(-centre.x(), -centre.y())
            * QTransform(stepped(0), stepped(1), stepped(2), stepped(3), 0, 0)
            * QTransform::fromTranslate(static_cast<double>(phaseX) / perPixel, static_cast<double>(phaseY) / perPixel),
        .whole = QPoint(static_cast<int>((steps[4] - phaseX) / perPixel), static_cast<int>((steps[5] - phaseY) / perPixel)) };
}

const DeskPictures::Appearance* DeskPictures::resampled(const Way& way, const Appearance& source)
{
    if (source.id == KeptPictures::none)
        return nullptr;
    if (const auto found = m_ways.find(way.key); found != m_ways.end()) {
        found->second.laidAt = m_frame;
        return found->second.id != KeptPictures::none ? &found->second : nullptr;
    }
    // A way not seen lately is laid turned: a walking pet's pieces seldom lie the same way
    // twice, a still one's come back to a few as it breathes. Resampling costs the server
    // as much as laying it turned once.
    WaySeen& seen = m_waysSeen[way.key % m_waysSeen.size()];
    if (seen.way != way.key || m_frame - seen.at > waysSeenFrames) {
        seen = { way.key, m_frame };
        return nullptr;
    }
    Appearance& appearance = m_ways[way.key];
    appearance.laidAt = m_frame;
    const QRectF own(source.pixels);
    // Resampled, it reaches into the pixels around where it lands.
    const QRect pixels = coveringPixels(way.local.mapRect(own)).adjusted(-1, -1, 1, 1);
    if (!fits(pixels))
        return nullptr;
    appearance.id = m_kept.keepTurned(source.id,
        QTransform::fromTranslate(own.left(), own.top()) * way.local * QTransform::fromTranslate(-pixels.left(), -pixels.top()),
        pixels.size());
    if (appearance.id == KeptPictures::none)
        return nullptr;
    ++m_turnedCount;
    appearance.pixels = pixels;
    appearance.covered = m_keepsCovered ? CoveredPixels(source.covered).turned(way.local) : QRegion();
    appearance.bytes = areaOf(pixels) * 4;
    m_waysBytes += appearance.bytes;
    return &appearance;
}

void DeskPictures::keepWithin(std::unordered_map<std::uint64_t, Appearance>& kept, std::int64_t& keptBytesNow,
    std::int64_t bytes, std::size_t count)
{
    if (keptBytesNow <= bytes && kept.size() <= count)
        return;
    // The least recently laid go first, down to three quarters of the room, so that the
    // next pictures find room without another round; those of this frame stay.
    std::vector<std::pair<std::int64_t, std::uint64_t>> byAge;
    byAge.reserve(kept.size());
    for (const auto& [key, appearance] : kept)
        byAge.emplace_back(appearance.laidAt, key);
    std::sort(byAge.begin(), byAge.end());
    for (const auto& [laidAt, key] : byAge) {
        if ((keptBytesNow <= bytes * 3 / 4 && kept.size() <= count * 3 / 4) || laidAt == m_frame)
            break;
        const auto it = kept.find(key);
        if (it->second.id != KeptPictures::none)
            m_kept.drop(it->second.id);
        keptBytesNow -= it->second.bytes;
        kept.erase(it);
    }
}

namespace {

// How far `now` lies from `before` where it is the same picture moved by whole pixels.
std::optional<QPoint> movedBy(const KeptPictures::Laid& before, const KeptPictures::Laid& now)
{
    if (now.id != before.id || now.from != before.from || now.drawing != before.drawing || now.turned != before.turned
        || now.pixels.size() != before.pixels.size())
        return std::nullopt;
    const QPoint by = now.pixels.topLeft() - before.pixels.topLeft();
    if (!now.turned)
        return by;
    // Moved by whole pixels, it is turned alike and lies as far further.
    constexpr double within = 1e-9;
    const QTransform& a = before.turn;
    const QTransform& b = now.turn;
    const bool alike = a.m11() == b.m11() && a.m12() == b.m12() && a.m21() == b.m21() && a.m22() == b.m22()
        && a.m13() == b.m13() && a.m23() == b.m23() && a.m33() == b.m33();
    if (!alike || std::abs(b.dx() - a.dx() - by.x()) > within || std::abs(b.dy() - a.dy() - by.y()) > within)
        return std::nullopt;
    return by;
}

}

QRegion DeskPictures::turnedCover(ShapePart& part, const QRegion& covered, KeptPictures::Id id, const QTransform& at)
{
    if (!at.isAffine())
        return at.map(covered);
    if (part.turnedOf != &covered || part.turnedId != id) {
        part.turnedPixels = CoveredPixels(covered);
        part.turnedOf = &covered;
        part.turnedId = id;
    }
    return part.turnedPixels.turned(at);
}

QRegion DeskPictures::covered() const
{
    const bool sameSlots = m_shapeParts.size() == m_laid.size();
    bool changed = !sameSlots;
    m_shapeParts.resize(m_laid.size());
    for (std::size_t i = 0; i < m_laid.size(); ++i) {
        ShapePart& part = m_shapeParts[i];
        const KeptPictures::Laid& laid = m_laid[i];
        const QRegion* covered = m_covered[i];
        if (sameSlots && covered == part.covered && laid == part.laid)
            continue;
        changed = true;
        const std::optional<QPoint> by = covered && covered == part.covered ? movedBy(part.laid, laid) : std::nullopt;
        const QTransform& at = m_coveredAt[i];
        if (!covered)
            part.shown = QRegion();
        else if (by)
            part.shown.translate(*by);
        else if (at.type() <= QTransform::TxTranslate)
            part.shown = covered->translated(static_cast<int>(std::lround(at.dx())), static_cast<int>(std::lround(at.dy())));
        else
            part.shown = turnedCover(part, *covered, laid.id, at);
        part.laid = laid;
        part.covered = covered;
    }
    if (changed) {
        m_shape = QRegion();
        for (const ShapePart& part : m_shapeParts)
            m_shape += part.shown;
    }
    return m_shape;
}

}
