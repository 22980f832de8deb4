/*
 * Uploads images to the X server as 32-bit RENDER pictures and composes them there onto the
 * drawable last given to aimAt. The path runs from open, which sends the query for picture
 * formats, through keep, keepPage or keepTurned, which hand out ids, to compose, which places each
 * picture through lay. The formats reply is read once, at the first need, and creating pictures or
 * a target depends on it. The scratch picture, the graphics context and the record of transforms
 * are shared between calls, so requests must stay in the order they are issued. Nothing is
 * composed until aimAt has accepted a visual.
 */
#include "toolkit/x11_render_pictures.h"

#include "toolkit/pixel_rect.h"
#include "toolkit/x11_connection.h"

#include <QImage>
#include <QSysInfo>
#include <QtGlobal>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>
#include <xcb/render.h>
#include <xcb/xcb.h>

namespace pemmo {

// Defined only here, so that code elsewhere cannot build one: the constructor has to be public for
// make_unique, yet only open can call it.
struct X11RenderPictures::Made { };

namespace {

// The standard 32-bit format: alpha, red, green and blue in a word from the top byte down,
// as a premultiplied QImage keeps a pixel.
bool isArgb32(const xcb_render_pictforminfo_t& format)
{
    const xcb_render_directformat_t& d = format.direct;
    // RENDER gives each mask unshifted, so alpha with mask 0xff and shift 24 covers 0xff000000 of
    // the word.
    return format.type == XCB_RENDER_PICT_TYPE_DIRECT && format.depth == 32 && d.alpha_shift == 24
        && d.alpha_mask == 0xff && d.red_shift == 16 && d.red_mask == 0xff && d.green_shift == 8 && d.green_mask == 0xff
        && d.blue_shift == 0 && d.blue_mask == 0xff;
}

// The server's picture formats as far as the pictures need them: the 32-bit ARGB format and
// the format of each visual.
X11RenderPictures::Formats formatsOf(const xcb_render_query_pict_formats_reply_t& reply)
{
    X11RenderPictures::Formats formats;
    // The first match is enough. Where none matches, argb stays 0, which the rest of the class
    // reads as no support.
    for (auto format = xcb_render_query_pict_formats_formats_iterator(&reply); format.rem; xcb_render_pictforminfo_next(&format)) {
        if (isArgb32(*format.data)) {
            formats.argb = format.data->id;
            break;
        }
    }
    // Screens and depths are flattened into one list, since a visual's id is all that is looked up
    // later.
    for (auto screen = xcb_render_query_pict_formats_screens_iterator(&reply); screen.rem; xcb_render_pictscreen_next(&screen)) {
        for (auto depth = xcb_render_pictscreen_depths_iterator(screen.data); depth.rem; xcb_render_pictdepth_next(&depth)) {
            for (auto visuals = xcb_render_pictdepth_visuals_iterator(depth.data); visuals.rem; xcb_render_pictvisual_next(&visuals))
                formats.ofVisual.emplace_back(visuals.data->visual, visuals.data->format);
        }
    }
    return formats;
}

// Whether pixmaps of depth 32 keep a pixel in a word in the client's byte order, as QImage does.
bool takesPictureWords(xcb_connection_t* connection)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const bool littleEndian = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    if (setup->image_byte_order != (littleEndian ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST))
        return false;
    // Depth 32 has to be listed and fill whole 32-bit words, because upload sends rows of four
    // bytes a pixel without converting them.
    for (auto format = xcb_setup_pixmap_formats_iterator(setup); format.rem; xcb_format_next(&format)) {
        if (format.data->depth == 32)
            return format.data->bits_per_pixel == 32;
    }
    return false;
}

// Saturates where a bare cast would wrap: 40000 becomes 32767, not -25536.
std::int16_t coordinate(int value)
{
    return static_cast<std::int16_t>(std::clamp(value, -32768, 32767));
}

// A negative size becomes 0; cast directly, -1 would turn into 65535.
std::uint16_t extent(int value)
{
    return static_cast<std::uint16_t>(std::clamp(value, 0, 65535));
}

xcb_render_fixed_t fixed(double value)
{
    // Values are 16.16 fixed point: 1.5 becomes 98304 and -0.5 becomes -32768. The bound keeps the
    // product within 32 bits, as 32767 * 65536 is 2147418112.
    constexpr double largest = 32767.0;
    return static_cast<xcb_render_fixed_t>(std::lround(std::clamp(value, -largest, largest) * 65536.0));
}

// RENDER's transform takes a pixel of the picture laid on to the picture's own; its
// entries row by row.
X11RenderPictures::Transform renderTransform(const QTransform& t)
{
    // QTransform computes x as m11 * x + m21 * y + dx, so its entries go in transposed. A shift by
    // (10, 5) puts 655360 in the third entry and 327680 in the sixth.
    return { fixed(t.m11()), fixed(t.m21()), fixed(t.dx()), fixed(t.m12()), fixed(t.m22()), fixed(t.dy()), fixed(t.m13()),
        fixed(t.m23()), fixed(t.m33()) };
}

// 1 << 16 is 1.0 in fixed point. This has to equal what renderTransform gives for a plain
// QTransform, since turn compares the entries exactly.
constexpr X11RenderPictures::Transform identity { 1 << 16, 0, 0, 0, 1 << 16, 0, 0, 0, 1 << 16 };

}

std::unique_ptr<X11RenderPictures> X11RenderPictures::open()
{
    // Being set is what counts, whatever the value: "0" turns RENDER off too.
    if (qEnvironmentVariableIsSet(drawnVariable))
        return nullptr;
    xcb_connection_t* connection = qtX11Connection();
    if (!connection || !takesPictureWords(connection))
        return nullptr;
    // The connection caches this reply and owns it, so it must not be freed here.
    const xcb_query_extension_reply_t* render = xcb_get_extension_data(connection, &xcb_render_id);
    if (!render || !render->present)
        return nullptr;
    // Asked now and read when the window is first composed onto: the start goes on meanwhile.
    return std::make_unique<X11RenderPictures>(Made {}, connection, xcb_render_query_pict_formats(connection).sequence);
}

X11RenderPictures::X11RenderPictures(const Made&, xcb_connection_t* connection, unsigned int formatsAsked)
    : m_connection(connection)
    , m_root(x11RootWindow(connection))
    , m_formatsAsked(formatsAsked)
{
    // The request's own header takes 24 bytes of the longest request the server takes.
    const std::size_t longest = std::size_t { xcb_get_maximum_request_length(connection) } * 4;
    // The length is counted in units of four bytes: 65535 units are 262140 bytes, which leaves
    // 262116 for pixels. The test keeps the unsigned subtraction from wrapping, and with 0 upload
    // sends nothing.
    m_requestBytes = longest > 24 ? longest - 24 : 0;
}

X11RenderPictures::~X11RenderPictures()
{
    // Whatever the connection's end left of them goes with it.
    if (xcb_connection_has_error(m_connection) != 0)
        return;
    // 0 stands for a resource that was never made, here and in the tests below.
    if (m_target != 0)
        xcb_render_free_picture(m_connection, m_target);
    if (m_scratch != 0)
        xcb_render_free_picture(m_connection, m_scratch);
    if (m_scratchPixmap != 0)
        xcb_free_pixmap(m_connection, m_scratchPixmap);
    if (m_context != 0)
        xcb_free_gc(m_connection, m_context);
}

const X11RenderPictures::Formats& X11RenderPictures::formats()
{
    // The number is taken out before the wait, so the reply is asked for once even when it fails.
    // After a failure m_formats keeps its defaults, and visuals and new pictures are refused from
    // then on.
    if (m_formatsAsked) {
        xcb_render_query_pict_formats_reply_t* reply
            = xcb_render_query_pict_formats_reply(m_connection, { *std::exchange(m_formatsAsked, std::nullopt) }, nullptr);
        if (reply)
            m_formats = formatsOf(*reply);
        std::free(reply);
    }
    return m_formats;
}

std::uint32_t X11RenderPictures::formatOf(std::uint32_t visual)
{
    const std::vector<std::pair<std::uint32_t, std::uint32_t>>& ofVisual = formats().ofVisual;
    const auto found = std::find_if(ofVisual.begin(), ofVisual.end(), [visual](const auto& pair) { return pair.first == visual; });
    // An argb of 0 refuses the visual even if it has a format, as there would be no pictures to
    // lay on it.
    return found != ofVisual.end() && formats().argb != 0 ? found->second : 0;
}

bool X11RenderPictures::takes(std::uint32_t visual)
{
    return formatOf(visual) != 0;
}

void X11RenderPictures::aimAt(std::uint32_t drawable, std::uint32_t visual)
{
    // Aiming again at the same drawable costs nothing, while a refused one is tried anew because
    // its m_target is 0.
    if (drawable == m_drawable && m_target != 0)
        return;
    if (m_target != 0)
        xcb_render_free_picture(m_connection, m_target);
    // Reset before the format is looked up: if the visual is refused, compose finds no target
    // instead of the picture just freed.
    m_target = 0;
    m_drawable = drawable;
    const std::uint32_t format = formatOf(visual);
    if (format == 0)
        return;
    m_target = xcb_generate_id(m_connection);
    xcb_render_create_picture(m_connection, m_target, drawable, format, 0, nullptr);
}

KeptPictures::Id X11RenderPictures::keep(const QImage& image)
{
    // The bytes are sent unconverted, so an image in another format would show wrong colours.
    if (image.isNull() || image.format() != QImage::Format_ARGB32_Premultiplied)
        return none;
    std::uint32_t pixmap = 0;
    const Id picture = newPicture(image.size(), &pixmap);
    if (picture == none)
        return none;
    upload(image, pixmap);
    // The picture holds the pixmap for as long as it lives.
    xcb_free_pixmap(m_connection, pixmap);
    return picture;
}

KeptPictures::Id X11RenderPictures::keepPage(QSize size)
{
    std::uint32_t pixmap = 0;
    const Id page = newPicture(size, &pixmap);
    if (page == none)
        return none;
    // A new pixmap's pixels are whatever the server had there.
    clearArea(page, QRect(QPoint(0, 0), size));
    // Unlike keep, the pixmap's name is retained: put writes to the pixmap, not to the picture,
    // and drop frees it.
    m_pages.emplace(page, pixmap);
    return page;
}

void X11RenderPictures::put(Id page, const QImage& image, QPoint at)
{
    const auto found = m_pages.find(page);
    // Only pages have a pixmap on record, so an id from keep or keepTurned is ignored here.
    if (found == m_pages.end() || image.isNull() || image.format() != QImage::Format_ARGB32_Premultiplied)
        return;
    upload(image, found->second, at);
}

void X11RenderPictures::clear(Id page, const QRect& area)
{
    if (m_pages.contains(page))
        clearArea(page, area);
}

KeptPictures::Id X11RenderPictures::keepTurned(Id picture, const QTransform& laid, QSize size)
{
    if (picture == none || !laid.isInvertible())
        return none;
    std::uint32_t pixmap = 0;
    const Id made = newPicture(size, &pixmap);
    if (made == none)
        return none;
    // RENDER goes from the made pixels back to the source, hence the inverse: laid at twice the
    // size, point 10 reads point 5. The source keeps this transform afterwards, and the next lay
    // replaces it through turn.
    turn(picture, renderTransform(laid.inverted()));
    // Every pixel is written: where the picture does not reach it comes out clear.
    xcb_render_composite(m_connection, XCB_RENDER_PICT_OP_SRC, picture, XCB_NONE, made, 0, 0, 0, 0, 0, 0,
        extent(size.width()), extent(size.height()));
    xcb_free_pixmap(m_connection, pixmap);
    return made;
}

KeptPictures::Id X11RenderPictures::newPicture(QSize size, std::uint32_t* pixmap)
{
    // Sizes stop where signed 16-bit coordinates do. Calling formats() here also makes sure
    // m_formats is filled before it is read directly below and in growScratch.
    if (size.isEmpty() || size.width() > 32767 || size.height() > 32767 || formats().argb == 0)
        return none;
    // Makes m_context on the first call, which upload needs; later calls return at once.
    growScratch(QSize(1, 1));
    *pixmap = xcb_generate_id(m_connection);
    xcb_create_pixmap(m_connection, 32, *pixmap, m_root, extent(size.width()), extent(size.height()));
    const Id picture = xcb_generate_id(m_connection);
    xcb_render_create_picture(m_connection, picture, *pixmap, m_formats.argb, 0, nullptr);
    // Laid turned it is sampled between its pixels; laid as it is, at their centres, where
    // the filter changes nothing.
    static constexpr char bilinear[] = "bilinear";
    // The request takes a length, so the terminating zero is left out.
    xcb_render_set_picture_filter(m_connection, picture, sizeof bilinear - 1, bilinear, 0, nullptr);
    return picture;
}

void X11RenderPictures::drop(Id id)
{
    if (id == none)
        return;
    xcb_render_free_picture(m_connection, id);
    // A record left behind would make turn skip a later picture that was given the same id.
    m_turns.erase(id);
    if (const auto page = m_pages.find(id); page != m_pages.end()) {
        xcb_free_pixmap(m_connection, page->second);
        m_pages.erase(page);
    }
}

void X11RenderPictures::turn(Id id, const Transform& transform)
{
    const auto found = m_turns.find(id);
    const bool asItIs = transform == identity;
    // A picture with no record has the identity transform, so identity is news only to one with a
    // record. That is also why the erase below has a valid iterator.
    if (found == m_turns.end() ? asItIs : found->second == transform)
        return;
    const Transform& t = transform;
    xcb_render_set_picture_transform(m_connection, id, { t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8] });
    if (asItIs)
        m_turns.erase(found);
    else if (found != m_turns.end())
        found->second = transform;
    else
        m_turns.emplace(id, transform);
}

void X11RenderPictures::compose(const QRect& box, std::span<const Laid> laid)
{
    if (box.isEmpty() || m_target == 0)
        return;
    m_within.clear();
    for (const Laid& picture : laid) {
        // A turn without an inverse cannot be sampled, and lay inverts without checking. The
        // pointers kept refer to the caller's span and are good only during this call.
        if (picture.id != none && picture.pixels.intersects(box) && (!picture.turned || picture.turn.isInvertible()))
            m_within.push_back(&picture);
    }
    // One picture or none is laid on the window straight: each of its pixels is written
    // once, so no state between shows.
    const bool straight = m_within.size() <= 1;
    if (!straight)
        growScratch(box.size());
    const std::uint32_t onto = straight ? m_target : m_scratch;
    // The scratch picture starts at the box's corner: with the box at (100, 50), window pixel
    // (120, 60) lies at (20, 10).
    const QPoint origin = straight ? QPoint(0, 0) : box.topLeft();
    // The lowest picture replaces what lay there; only the rest of the area is cleared.
    const QRect lowest = m_within.empty() ? QRect() : m_within.front()->pixels & box;
    for (const QRect& bare : bandsAround(box, lowest))
        clearArea(onto, bare.translated(-origin));
    for (std::size_t i = 0; i < m_within.size(); ++i) {
        const Laid& picture = *m_within[i];
        // SRC overwrites whatever the scratch picture holds from an earlier frame, alpha included;
        // the pictures above blend over it in the order given.
        lay(i == 0 ? XCB_RENDER_PICT_OP_SRC : XCB_RENDER_PICT_OP_OVER, picture, picture.pixels & box, onto, -origin);
    }
    if (!straight) {
        // The scratch picture may be larger than the box, so only the part just composed is
        // copied.
        xcb_render_composite(m_connection, XCB_RENDER_PICT_OP_SRC, m_scratch, XCB_NONE, m_target, 0, 0, 0, 0,
            coordinate(box.x()), coordinate(box.y()), extent(box.width()), extent(box.height()));
    }
}

void X11RenderPictures::lay(std::uint8_t op, const Laid& picture, const QRect& within, std::uint32_t onto, QPoint to)
{
    // A turned picture is sampled where the window's pixels fall in it, for this request.
    turn(picture.id, picture.turned ? renderTransform(picture.turn.inverted()) : identity);
    // For a turned picture the transform already leads from window pixels to its own, so window
    // coordinates go in. Otherwise, with pixels at (100, 50), within starting at (110, 50) and
    // from at (5, 0), reading starts at (15, 0).
    const QPoint from = picture.turned ? within.topLeft() : within.topLeft() - picture.pixels.topLeft() + picture.from;
    const QPoint at = within.topLeft() + to;
    xcb_render_composite(m_connection, op, picture.id, XCB_NONE, onto, coordinate(from.x()), coordinate(from.y()), 0, 0,
        coordinate(at.x()), coordinate(at.y()), extent(within.width()), extent(within.height()));
}

void X11RenderPictures::clearArea(std::uint32_t onto, const QRect& area)
{
    if (area.isEmpty())
        return;
    const xcb_rectangle_t rectangle { coordinate(area.x()), coordinate(area.y()), extent(area.width()), extent(area.height()) };
    const xcb_render_color_t clear { 0, 0, 0, 0 };
    // SRC writes the zeros themselves; blending a clear colour with OVER would change nothing.
    xcb_render_fill_rectangles(m_connection, XCB_RENDER_PICT_OP_SRC, onto, clear, 1, &rectangle);
}

void X11RenderPictures::growScratch(QSize size)
{
    if (m_scratch != 0 && m_scratchSize.width() >= size.width() && m_scratchSize.height() >= size.height())
        return;
    // Each side only grows: 300x100 followed by 200x400 gives 300x400, so areas of alternating
    // shape soon stop causing new pixmaps. The old contents are lost, which is fine as compose
    // writes the whole box before copying it.
    const QSize grown = m_scratch != 0 ? m_scratchSize.expandedTo(size) : size;
    if (m_scratch != 0) {
        xcb_render_free_picture(m_connection, m_scratch);
        xcb_free_pixmap(m_connection, m_scratchPixmap);
    }
    m_scratchPixmap = xcb_generate_id(m_connection);
    xcb_create_pixmap(m_connection, 32, m_scratchPixmap, m_root, extent(grown.width()),
        extent(grown.height()));
    m_scratch = xcb_generate_id(m_connection);
    xcb_render_create_picture(m_connection, m_scratch, m_scratchPixmap, m_formats.argb, 0, nullptr);
    m_scratchSize = grown;
    // A context is tied to a depth and root, not to the pixmap it was made with, so it outlives
    // each scratch pixmap.
    if (m_context == 0) {
        m_context = xcb_generate_id(m_connection);
        const std::uint32_t noExposures = 0;
        xcb_create_gc(m_connection, m_context, m_scratchPixmap, XCB_GC_GRAPHICS_EXPOSURES, &noExposures);
    }
}

void X11RenderPictures::upload(const QImage& image, std::uint32_t pixmap, QPoint at)
{
    const auto width = static_cast<std::size_t>(image.width());
    const std::size_t rowBytes = width * 4;
    // The image must not be null, or this divides by zero; keep and put check that. With 262116
    // bytes and 1000 pixels a row, 65 rows fit, so 200 rows go as 65, 65, 65 and 5. The cap is the
    // request's 16-bit height.
    const int rowsPerRequest = static_cast<int>(std::min<std::size_t>(m_requestBytes / rowBytes, 0xffff));
    // A step of 0 would keep the loop below from ending.
    if (rowsPerRequest <= 0)
        return;
    const bool inPlace = static_cast<std::size_t>(image.bytesPerLine()) == rowBytes;
    for (int top = 0; top < image.height(); top += rowsPerRequest) {
        const int count = std::min(rowsPerRequest, image.height() - top);
        const std::uint8_t* data = image.constScanLine(top);
        if (!inPlace) {
            m_rows.resize(rowBytes * static_cast<std::size_t>(count));
            for (int y = 0; y < count; ++y)
                std::memcpy(m_rows.data() + rowBytes * static_cast<std::size_t>(y), image.constScanLine(top + y), rowBytes);
            data = m_rows.data();
        }
        // xcb has copied or written the data by the time this returns, so m_rows can be refilled
        // for the next strip.
        xcb_put_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, m_context, extent(image.width()), extent(count),
            coordinate(at.x()), coordinate(at.y() + top), 0, 32, static_cast<std::uint32_t>(rowBytes * static_cast<std::size_t>(count)), data);
    }
}

}
