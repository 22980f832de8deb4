#pragma once

#include "toolkit/kept_pictures.h"

#include <QSize>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

struct xcb_connection_t;

namespace pemmo {

// Pictures kept on the X server as RENDER pictures of 32-bit premultiplied ARGB, composed
// there onto one window, or the pixmap a window keeps its frame on: a repaint of an area lays
// the pictures on a scratch picture, the lowest replacing what was there and only the rest of
// the area cleared, and lays the result onto the window in one request, so that nothing in
// between shows; an area where at most one picture lies is laid on the window straight. Requests are only queued: the caller
// flushes the connection.
class X11RenderPictures final : public KeptPictures {
public:
    // On Qt's X connection, when the server has RENDER and keeps pictures in the byte order
    // of the client's; none otherwise, and none when the environment variable
    // PEMMO_DESK_DRAWN is set (the desk then draws as it must without RENDER).
    [[nodiscard]] static std::unique_ptr<X11RenderPictures> open();
    // The variable that keeps RENDER unused, for trying the desk without it.
    static constexpr const char* drawnVariable = "PEMMO_DESK_DRAWN";

    // The server's picture formats the pictures need: the 32-bit ARGB one (0 when there is
    // none) and each visual's.
    struct Formats {
        std::uint32_t argb = 0;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> ofVisual;
    };

    // A picture's transform as RENDER takes it: nine fixed-point entries, row by row.
    using Transform = std::array<std::int32_t, 9>;

    struct Made;
    // `formatsAsked`: the request for the picture formats, sent, its reply not yet read.
    X11RenderPictures(const Made&, xcb_connection_t* connection, unsigned int formatsAsked);
    X11RenderPictures(const X11RenderPictures&) = delete;
    X11RenderPictures& operator=(const X11RenderPictures&) = delete;
    ~X11RenderPictures() override;

    // Whether pictures can be composed onto a drawable of `visual`: the visual has a picture
    // format, and the server one for the pictures.
    [[nodiscard]] bool takes(std::uint32_t visual);
    // Composes onto `drawable` (a window of `visual`, or a pixmap of its depth) from now on;
    // onto nothing where it does not `take` the visual.
    void aimAt(std::uint32_t drawable, std::uint32_t visual);

    [[nodiscard]] Id keep(const QImage& image) override;
    [[nodiscard]] Id keepPage(QSize size) override;
    void put(Id page, const QImage& image, QPoint at) override;
    void clear(Id page, const QRect& area) override;
    [[nodiscard]] Id keepTurned(Id picture, const QTransform& turn, QSize size) override;
    void drop(Id id) override;
    void compose(const QRect& box, std::span<const Laid> laid) override;

private:
    // Read from the server at the first need.
    const Formats& formats();
    // The picture format of `visual`; 0 where it has none, or the server none for the pictures.
    [[nodiscard]] std::uint32_t formatOf(std::uint32_t visual);
    // The scratch picture at least as large as `size`.
    void growScratch(QSize size);
    // Gives the picture `transform` (from the window's pixels to its own) unless it has it:
    // a picture laid turned frame after frame, or as it is, is told nothing again.
    void turn(Id id, const Transform& transform);
    // Sends `image` into the pixmap `pixmap` of depth 32 from `at` on, in as many requests as
    // it takes.
    void upload(const QImage& image, std::uint32_t pixmap, QPoint at = {});
    // A new picture of `size` on a new pixmap of depth 32, named in `pixmap`: the picture
    // holds the pixmap, whose name the caller frees once only the picture needs it.
    [[nodiscard]] Id newPicture(QSize size, std::uint32_t* pixmap);
    // Lays `picture` over `within` (window device pixels) by the RENDER operation `op` on
    // `onto`, whose pixels lie `to` from the window's.
    void lay(std::uint8_t op, const Laid& picture, const QRect& within, std::uint32_t onto, QPoint to);
    // Makes `area` of `onto` clear.
    void clearArea(std::uint32_t onto, const QRect& area);

    xcb_connection_t* m_connection;
    // The screen's root window, which new pixmaps are made for: asked once, as a frame
    // may make several.
    std::uint32_t m_root = 0;
    std::optional<unsigned int> m_formatsAsked;
    Formats m_formats;
    // What is composed onto, and its picture.
    std::uint32_t m_drawable = 0;
    std::uint32_t m_target = 0;
    std::uint32_t m_scratchPixmap = 0;
    std::uint32_t m_scratch = 0;
    QSize m_scratchSize;
    // Draws on pixmaps of depth 32, made on the first.
    std::uint32_t m_context = 0;
    std::size_t m_requestBytes = 0;
    // Rows of a picture whose lines are longer than its pixels, gathered for a request;
    // kept so that keeping a new piece allocates nothing once it has grown.
    std::vector<std::uint8_t> m_rows;
    // The transforms pictures were given, for those not laid as they are.
    std::unordered_map<Id, Transform> m_turns;
    // The pixmaps of the pages, which are written to.
    std::unordered_map<Id, std::uint32_t> m_pages;
    // The pictures of a repaint that lie in its area.
    std::vector<const Laid*> m_within;
};

}
