#pragma once

#include "pet/desk/painting/saying_painter.h"
#include "pet/rig/eye_scene.h"
#include "pet/rig/piece_key.h"
#include "toolkit/canvas.h"
#include "toolkit/kept_pictures.h"
#include "toolkit/kept_pool_thread.h"
#include "toolkit/opaque_region.h"
#include "toolkit/pixel_box_filter.h"

#include <QImage>
#include <QRegion>
#include <QTransform>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

namespace pemmo {

class DeskScene;
struct DeskSceneFrame;

// The desk scene as pictures kept where the window is shown. Each piece of the pet (a part,
// or one sprite of a part) is drawn once for each of its appearances, kept and laid down
// from then on, so a frame whose pet only moves, sways or breathes among appearances made
// before draws and sends nothing; what lies behind the pet (traces, a friend, the bubbles)
// and in front of it (a friend's note) is drawn as one picture each, sent again only when
// its pixels change. The pet stands on whole device pixels, where it is drawn alike.
// Pictures are kept while they are laid, the least recently laid given up beyond
// `keptBytes`. Painting only; on the thread that owns it.
class DeskPictures {
public:
    // The most bytes of pixels kept, and the most appearances (some draw nothing).
    static constexpr std::int64_t keptBytes = std::int64_t { 8 } << 20;
    static constexpr std::size_t keptAppearances = 4096;
    // Besides, the most bytes and pictures kept of pieces resampled for a way they lie: a
    // way is resampled when it comes back within `waysSeenFrames` (a breath or two).
    static constexpr std::int64_t waysBytes = std::int64_t { 2 } << 20;
    static constexpr std::size_t waysKept = 512;
    static constexpr std::int64_t waysSeenFrames = 64;
    // New pieces are drawn together on a picture of at most this many bytes, kept from frame
    // to frame; one too large for it gets a picture of its own, given up once drawn.
    static constexpr qsizetype scratchBytes = qsizetype { 512 } << 10;
    // A piece's appearance is kept for changes that move its drawing by at most this many
    // device pixels.
    static constexpr double stepPx = 0.125;
    // The slots of a frame: what lies behind, the speech bubble, the pet's pieces, what lies
    // in front.
    static constexpr std::size_t slotCount = EyeScene::maxPieces + 3;
    // The frames the pages what lies behind the pet or in front of it is drawn on stay after
    // it was last drawn or showed: a few seconds at the pace of a still or travelling pet.
    static constexpr std::int64_t pagesKeptFrames = 90;
    // The most pictures of a speech bubble of one look kept, one for each place within a
    // device pixel.
    static constexpr std::size_t sayingPlaces = 16;

    explicit DeskPictures(KeptPictures& kept);
    ~DeskPictures();
    DeskPictures(const DeskPictures&) = delete;
    DeskPictures& operator=(const DeskPictures&) = delete;

    // Lays the frame out at `pixelRatio` device pixels a point, drawing and keeping what it
    // shows for the first time; a piece's picture stands for its drawing within `steps`. A
    // scene that draws otherwise than before (another pet, new settings or pictures, another
    // size or steps) starts anew.
    void lay(DeskScene& scene, const DeskSceneFrame& frame, double pixelRatio, const PieceSteps& steps);
    // The pictures laid, in window device pixels, one slot each; the same number of slots
    // from frame to frame while the pet's parts stay.
    [[nodiscard]] std::span<const KeptPictures::Laid> laid() const { return m_laid; }
    // The window device pixels all the laid pictures cover.
    [[nodiscard]] const QRect& bounds() const { return m_bounds; }
    // Where the pet's square's top-left stands, window device pixels.
    [[nodiscard]] QPoint petAt() const { return m_petAt; }
    // Whether what of each picture is at least half opaque is kept, as a window shaped to
    // the pet needs (on by default); turned on, every picture is drawn again to find it.
    void keepCovered(bool keep);
    // Whether what lies behind the pet and in front of it is drawn wholly opaque or clear, a
    // fade thinning it out, as a window that cannot blend with the desktop shows it (off by
    // default); turned on or off, every picture is drawn again.
    void fadeByShape(bool on);
    // The window device pixels at least half opaque in some laid picture, while kept.
    [[nodiscard]] QRegion covered() const;
    // Gives up every kept picture.
    void forget();

    // The steps within which a piece's picture stands for its drawing, as of the last frame.
    [[nodiscard]] const PieceSteps& steps() const { return m_steps; }
    // Pictures drawn and kept so far.
    [[nodiscard]] std::int64_t drawn() const { return m_drawnCount; }
    // Pictures of pieces laid by a transform resampled for a way they lie, so far.
    [[nodiscard]] std::int64_t turnedKept() const { return m_turnedCount; }
    // The times drawing was handed to the painting thread so far.
    [[nodiscard]] std::int64_t handOvers() const { return m_handOvers; }
    // What lies behind the pet and in front of it drawn so far, kept or not.
    [[nodiscard]] std::int64_t layersDrawn() const { return m_layersDrawn; }
    // The bytes of pictures of what lies behind the pet and in front of it kept so far.
    [[nodiscard]] std::int64_t layerBytes() const { return m_layerBytes; }
    // The pieces the last frame drew anew, for measures.
    [[nodiscard]] std::vector<RigPiece> drawnLast() const;
    // The bytes of the picture new pieces are drawn on, kept for the next frame.
    [[nodiscard]] qsizetype scratchKept() const { return m_scratch.sizeInBytes(); }
    [[nodiscard]] const uchar* scratchPixels() const { return m_scratch.constBits(); }
    // The pixels of the pages what lies behind the pet is drawn on.
    [[nodiscard]] std::array<const uchar*, 2> behindPages() const
    {
        return { m_behind.pages[0].constBits(), m_behind.pages[1].constBits() };
    }

private:
    // One appearance of a piece, kept: where it lies from the pet's top-left and what of it
    // is at least half opaque (device pixels), when it was last laid.
    struct Appearance {
        KeptPictures::Id id = KeptPictures::none;
        QRect pixels;
        QRegion covered;
        // Where the piece's drawing was laid from, device pixels from the pet's top-left.
        QPointF origin;
        std::int64_t laidAt = 0;
        std::int64_t bytes = 0;
    };
    // A picture drawn on the client and shown while its pixels stay. It is drawn on two
    // pages of its own in turn: `picture` lies on the one last shown, the next drawing goes
    // on the other, cleared only where it was inked; so a layer that changes every frame,
    // as speed lines do, takes no new pixels from the system, clears none it need not and
    // copies none. It is shown from a page kept on the server, as large as the pages, where
    // only its inked pixels are written and what was inked before and no longer is cleared;
    // a speech bubble's is kept as a picture of its own (see keepSaying). The pages stay for
    // `pagesKeptFrames` after it was last drawn or showed, so traces that come and go find
    // them, and traces too faint to ink are drawn on the same page frame after frame.
    struct Layer {
        KeptPictures::Id id = KeptPictures::none;
        QRect pixels;
        QImage picture;
        QRegion covered;
        std::array<QImage, 2> pages;
        // Where each page is inked, from its top-left.
        std::array<QRect, 2> inked;
        // The page drawn on next.
        std::size_t page = 0;
        // This frame draws it over `area` (window device pixels).
        bool due = false;
        QRect area;
        // The frame it was last drawn or showed in.
        std::int64_t shownAt = 0;
        // The page on the server, of `serverSize`; where it is inked, and the drawing it holds.
        KeptPictures::Id server = KeptPictures::none;
        QSize serverSize;
        QRect serverInked;
        std::uint32_t drawing = 0;
    };
    // A picture of the speech bubble drawn at one place within a device pixel, its box's
    // top-left then at `drawnAt` (whole window device pixels).
    struct SayingPicture {
        std::uint32_t place = 0;
        KeptPictures::Id id = KeptPictures::none;
        QRect pixels;
        QRegion covered;
        QPoint drawnAt;
    };
    // A piece to draw (at `scratch`), and what came of it.
    struct Drawing {
        RigPiece piece;
        QRect scratch;
        QRect inked;
    };

    void begin(DeskScene& scene, const DeskSceneFrame& frame, double pixelRatio, const PieceSteps& steps);
    void drawPieces(DeskScene& scene, const DeskSceneFrame& frame, double pixelRatio);
    // Draws the layer over `area` (window device pixels) along with the frame's new pieces;
    // one that does not show lies empty.
    void drawLayer(Layer& layer, bool shows, const QRect& area);
    // Lays the speech bubble's picture of its look at its place within a device pixel, the
    // whole pixels it moved since it was drawn; draws it over `bounds` within `view` (window
    // device pixels) where there is none.
    void laySaying(const std::optional<SayingLook>& look, const QRect& bounds, const QRect& view);
    // Keeps the bubble's picture drawn this frame among its pictures.
    void keepSaying();
    void dropSayings();
    // On the painting thread: paints the layer due on its next page.
    void paintLayer(DeskScene& scene, const DeskSceneFrame& frame, double pixelRatio, Layer& layer);
    // The layer's picture becomes what its next page holds, sent again when its pixels
    // changed; a page with nothing inked leaves it empty.
    void keepLayer(Layer& layer);
    // Writes the layer's drawing, `inked` on its page, to its page on the server.
    void putOnServer(Layer& layer, const QImage& drawn, const QRect& inked);
    // The layer lies empty; its pages stay.
    void emptyLayer(Layer& layer);
    // Gives up the layer's pages, and its page on the server.
    void dropPages(Layer& layer);
    // Gives up the pages of a layer that has shown nothing for long.
    void keepPagesWhileShown(Layer& layer);
    // A way a piece laid by a transform lies: the transform in steps (its linear part in
    // steps that move the picture's pixels farthest from its centre by at most half of
    // `stepPx`, where its centre lands in steps of a quarter of it), so that a still pet,
    // breathing and swaying, comes back to a few ways and lays what it laid before.
    struct Way {
        // The piece's key and the steps.
        std::uint64_t key = 0;
        // From the source's pixels (as its appearance's `pixels`) to the window's from
        // `whole` on.
        QTransform local;
        QPoint whole;
    };
    // The way the piece of `key`, whose picture is `source`, lies where `at` takes it (from
    // the source's pixels to the window's); none far beyond any window.
    [[nodiscard]] static std::optional<Way> wayOf(std::uint64_t key, const Appearance& source, const QTransform& at);
    // The source resampled once for a way it lies again, laid as it is from `whole` on.
    // None where it lies a way not seen lately, or the source is empty: it is laid turned.
    [[nodiscard]] const Appearance* resampled(const Way& way, const Appearance& source);
    // Gives up the least recently laid of `kept` beyond `bytes` or `count`.
    void keepWithin(std::unordered_map<std::uint64_t, Appearance>& kept, std::int64_t& keptBytesNow, std::int64_t bytes,
        std::size_t count);
    [[nodiscard]] Appearance keepPicture(const QImage& scratch, const QRect& inked, QPoint at);

    KeptPictures& m_kept;
    std::unordered_map<std::uint64_t, Appearance> m_appearances;
    std::int64_t m_bytes = 0;
    std::int64_t m_frame = 0;
    std::int64_t m_drawnCount = 0;
    std::int64_t m_turnedCount = 0;
    // The pictures of pieces resampled for a way they lie, by the key of the piece and way.
    std::unordered_map<std::uint64_t, Appearance> m_ways;
    std::int64_t m_waysBytes = 0;
    // The ways pieces laid by a transform lay lately, and the frame each was last seen in,
    // one in the slot of its key.
    struct WaySeen {
        std::uint64_t way = 0;
        std::int64_t at = 0;
    };
    std::array<WaySeen, 4096> m_waysSeen {};
    // What the pictures kept were drawn for.
    const DeskScene* m_scene = nullptr;
    std::uint64_t m_drawings = 0;
    double m_size = 0;
    double m_ratio = 0;
    PieceSteps m_steps;

    std::array<RigPiece, EyeScene::maxPieces> m_pieces {};
    // Each piece's kept appearance as the frame first found it, none for one drawn this
    // frame: the laying looks each piece up once.
    std::array<Appearance*, EyeScene::maxPieces> m_pieceAppearances {};
    std::vector<Drawing> m_drawing;
    std::vector<KeptPictures::Laid> m_laid;
    // For each slot, what of its picture is at least half opaque, from where it was drawn,
    // and where it is taken from there (none for a slot that lies empty).
    std::vector<const QRegion*> m_covered;
    std::vector<QTransform> m_coveredAt;
    // The window's shape as last found: each slot's part, for the picture and place it was
    // found for, and all of them together. A slot whose picture lies where it lay keeps its
    // part, and one moved by whole pixels moves it; only the others find theirs anew.
    struct ShapePart {
        KeptPictures::Laid laid;
        const QRegion* covered = nullptr;
        QRegion shown;
        // The covered pixels of the picture the slot last laid turned, kept while it lies
        // turned another way each frame.
        CoveredPixels turnedPixels;
        const QRegion* turnedOf = nullptr;
        KeptPictures::Id turnedId = KeptPictures::none;
    };
    // What `covered`, of the picture `id`, covers laid by `at`, from the part's pixels.
    static QRegion turnedCover(ShapePart& part, const QRegion& covered, KeptPictures::Id id, const QTransform& at);
    mutable std::vector<ShapePart> m_shapeParts;
    mutable QRegion m_shape;
    QRect m_bounds;
    QPoint m_petAt;
    Layer m_behind;
    Layer m_front;
    // The speech bubble, drawn apart (see DeskScene::sayingApart) on the pages of
    // `m_saying`: its pictures of one look (`m_sayingLook`), one for each place within a
    // device pixel; the one laid this frame and how far it moved since it was drawn; one
    // to keep once drawn.
    Layer m_saying;
    std::optional<std::uint64_t> m_sayingLook;
    std::vector<SayingPicture> m_sayings;
    std::optional<std::size_t> m_sayingShown;
    QPoint m_sayingMoved;
    std::optional<SayingPicture> m_sayingDue;
    std::int64_t m_layersDrawn = 0;
    std::int64_t m_layerBytes = 0;
    std::int64_t m_handOvers = 0;
    // The pixels new pieces are drawn on, and `m_scratch` laid on them (or on its own).
    std::unique_ptr<uchar[]> m_scratchRoom;
    QImage m_scratch;
    bool m_keepsCovered = true;
    bool m_fadesByShape = false;
    Canvas m_canvas;
    PixelBoxFilter m_filter;
    KeptPoolThread m_thread;
};

}
