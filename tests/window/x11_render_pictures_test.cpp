// Pictures laid turned or stretched are resampled by the X server; the tests compose the
// same on the client. What the server shows must stay what the client-side composition
// says it shows, or the tests that rely on it say nothing.

#include "tests/support/composed_pictures.h"
#include "toolkit/x11_connection.h"
#include "toolkit/x11_render_pictures.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace pemmo {
namespace {

constexpr QSize windowSize { 120, 100 };

// An unmanaged window of depth 32 at the screen's corner, shown; 0 when the screen has no
// such visual.
struct ArgbWindow {
    xcb_window_t id = 0;
    xcb_visualid_t visual = 0;
};

ArgbWindow argbWindow(xcb_connection_t* connection)
{
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    xcb_visualid_t visual = 0;
    for (auto depth = xcb_screen_allowed_depths_iterator(screen); depth.rem && visual == 0; xcb_depth_next(&depth)) {
        if (depth.data->depth == 32 && depth.data->visuals_len > 0)
            visual = xcb_depth_visuals(depth.data)[0].visual_id;
    }
    if (visual == 0)
        return {};
    const xcb_colormap_t colormap = xcb_generate_id(connection);
    xcb_create_colormap(connection, XCB_COLORMAP_ALLOC_NONE, colormap, screen->root, visual);
    const xcb_window_t window = xcb_generate_id(connection);
    const std::uint32_t values[] = { 0, 0, 1, colormap };
    xcb_create_window(connection, 32, window, screen->root, 0, 0, static_cast<std::uint16_t>(windowSize.width()),
        static_cast<std::uint16_t>(windowSize.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, visual,
        XCB_CW_BACK_PIXEL | XCB_CW_BORDER_PIXEL | XCB_CW_OVERRIDE_REDIRECT | XCB_CW_COLORMAP, values);
    xcb_map_window(connection, window);
    xcb_free_colormap(connection, colormap);
    return { window, visual };
}

// The window's pixels as the server keeps them; null when they could not be read.
QImage windowPixels(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_get_image_reply_t* reply = xcb_get_image_reply(connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, static_cast<std::uint16_t>(windowSize.width()),
            static_cast<std::uint16_t>(windowSize.height()), ~0U),
        nullptr);
    if (!reply)
        return {};
    QImage pixels;
    const auto rowBytes = static_cast<std::size_t>(windowSize.width()) * 4;
    if (reply->depth == 32
        && static_cast<std::size_t>(xcb_get_image_data_length(reply)) == rowBytes * static_cast<std::size_t>(windowSize.height())) {
        pixels = QImage(windowSize, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < windowSize.height(); ++y)
            std::memcpy(pixels.scanLine(y), xcb_get_image_data(reply) + rowBytes * static_cast<std::size_t>(y), rowBytes);
    }
    std::free(reply);
    return pixels;
}

// A limb-like picture: a soft-edged body with a thin dark outline and a stripe, partly clear.
QImage limb()
{
    QImage picture(36, 52, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 20, 10), 1.5));
    painter.setBrush(QColor(230, 140, 40));
    painter.drawRoundedRect(QRectF(3.5, 2.5, 28, 46), 12, 12);
    painter.setPen(QPen(QColor(150, 60, 20, 200), 3));
    painter.drawLine(QPointF(6, 20), QPointF(30, 26));
    return picture;
}

// The largest difference of any channel over the window, and over how many pixels it
// exceeds `slack`.
struct Apart {
    int largest = 0;
    int beyond = 0;
};

Apart apart(const QImage& a, const QImage& b, int slack)
{
    Apart found;
    for (int y = 0; y < a.height(); ++y) {
        const auto* p = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* q = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            const int step = std::max({ std::abs(qAlpha(p[x]) - qAlpha(q[x])), std::abs(qRed(p[x]) - qRed(q[x])),
                std::abs(qGreen(p[x]) - qGreen(q[x])), std::abs(qBlue(p[x]) - qBlue(q[x])) });
            found.largest = std::max(found.largest, step);
            found.beyond += step > slack ? 1 : 0;
        }
    }
    return found;
}

// RENDER pictures on the X server aimed at a new window of depth 32, and the same composed
// on the client; skipped where there is no X server with RENDER and such a visual.
class X11RenderPicturesWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != "xcb")
            GTEST_SKIP() << "needs an X server";
        server = X11RenderPictures::open();
        if (!server)
            GTEST_SKIP() << "the X server has no RENDER extension";
        connection = qtX11Connection();
        window = argbWindow(connection);
        if (window.id == 0)
            GTEST_SKIP() << "the screen has no visual of depth 32";
        ASSERT_TRUE(server->takes(window.visual));
        server->aimAt(window.id, window.visual);
    }
    void TearDown() override
    {
        if (window.id == 0)
            return;
        xcb_destroy_window(connection, window.id);
        xcb_flush(connection);
    }

    std::unique_ptr<X11RenderPictures> server;
    xcb_connection_t* connection = nullptr;
    ArgbWindow window;
    test::ComposedPictures client { windowSize };
};

// Turned, stretched and laid between pixels over a picture laid as it is, a picture looks on
// the X server as the tests compose it, within a level or two of rounding; so does one laid
// the same way again, or as it is between turns.
TEST_F(X11RenderPicturesWindow, APictureLaidTurnedLooksAsTheTestsComposeIt)
{
    const QImage picture = limb();
    QImage under(40, 30, QImage::Format_ARGB32_Premultiplied);
    under.fill(QColor(30, 90, 200, 160));
    const KeptPictures::Id onServer[] = { server->keep(under), server->keep(picture) };
    const KeptPictures::Id onClient[] = { client.keep(under), client.keep(picture) };
    ASSERT_NE(onServer[0], KeptPictures::none);
    ASSERT_NE(onServer[1], KeptPictures::none);

    struct Case {
        std::string name;
        QTransform turn;
        bool turned = true;
    };
    const std::vector<Case> cases {
        { "between pixels", QTransform::fromTranslate(40.3, 20.7) },
        { "swayed", QTransform().rotate(0.5) * QTransform::fromTranslate(40.4, 20.3) },
        { "as it is", QTransform::fromTranslate(44, 26), false },
        { "turned", QTransform().rotate(-23) * QTransform::fromTranslate(38.6, 35.2) },
        { "squashed", QTransform::fromScale(1.08, 0.93) * QTransform::fromTranslate(41.25, 22.5) },
        { "shrunk and turned", QTransform::fromScale(0.66, 0.66) * QTransform().rotate(12) * QTransform::fromTranslate(50.1, 30.9) },
    };
    const QRect box(QPoint(0, 0), windowSize);
    for (const Case& c : cases) {
        for (const int round : { 1, 2 }) {
            const std::string name = c.name + " " + std::to_string(round);
            const QRect pixels = c.turned ? c.turn.mapRect(QRectF(picture.rect())).toAlignedRect().adjusted(-1, -1, 1, 1)
                                          : QRect(c.turn.map(QPoint(0, 0)), picture.size());
            const auto laid = [&](const KeptPictures::Id (&ids)[2]) {
                return std::vector<KeptPictures::Laid> { { ids[0], QRect(QPoint(30, 30), under.size()) },
                    { ids[1], pixels, c.turned ? c.turn : QTransform(), c.turned } };
            };
            server->compose(box, laid(onServer));
            client.compose(box, laid(onClient));
            const QImage shown = windowPixels(connection, window.id);
            ASSERT_FALSE(shown.isNull()) << name;
            // Rounding apart, the server and the client weigh the same pixels alike.
            const Apart off = apart(shown, client.window(), 2);
            EXPECT_LE(off.largest, 3) << name;
            EXPECT_LE(off.beyond, 4) << name;
        }
    }
}

// A picture kept turned, resampled once on the X server, and laid as it is over another
// picture looks as the tests compose it.
TEST_F(X11RenderPicturesWindow, APictureKeptTurnedLooksAsTheTestsComposeIt)
{
    const QImage picture = limb();
    QImage under(40, 30, QImage::Format_ARGB32_Premultiplied);
    under.fill(QColor(30, 90, 200, 160));
    const KeptPictures::Id onServer[] = { server->keep(under), server->keep(picture) };
    const KeptPictures::Id onClient[] = { client.keep(under), client.keep(picture) };
    ASSERT_NE(onServer[1], KeptPictures::none);

    struct Case {
        std::string name;
        QTransform turn;
    };
    const std::vector<Case> cases {
        { "between pixels", QTransform::fromTranslate(0.3, 0.7) },
        { "turned", QTransform().rotate(-23) * QTransform::fromTranslate(0.6, 0.2) },
        { "shrunk and turned", QTransform::fromScale(0.4, 0.4) * QTransform().rotate(12) * QTransform::fromTranslate(0.1, 0.9) },
    };
    const QRect box(QPoint(0, 0), windowSize);
    for (const Case& c : cases) {
        const QRect pixels = c.turn.mapRect(QRectF(picture.rect())).toAlignedRect().adjusted(-1, -1, 1, 1);
        const QTransform turn = c.turn * QTransform::fromTranslate(-pixels.left(), -pixels.top());
        const KeptPictures::Id turned[] = { onServer[0], server->keepTurned(onServer[1], turn, pixels.size()) };
        const KeptPictures::Id turnedOnClient[] = { onClient[0], client.keepTurned(onClient[1], turn, pixels.size()) };
        ASSERT_NE(turned[1], KeptPictures::none) << c.name;
        const auto laid = [&](const KeptPictures::Id (&ids)[2]) {
            return std::vector<KeptPictures::Laid> { { ids[0], QRect(QPoint(30, 30), under.size()) },
                { ids[1], QRect(QPoint(35, 25), pixels.size()) } };
        };
        server->compose(box, laid(turned));
        client.compose(box, laid(turnedOnClient));
        const QImage shown = windowPixels(connection, window.id);
        ASSERT_FALSE(shown.isNull()) << c.name;
        const Apart off = apart(shown, client.window(), 2);
        EXPECT_LE(off.largest, 3) << c.name;
        EXPECT_LE(off.beyond, 4) << c.name;
        server->drop(turned[1]);
    }
}

// A page written in place and laid from within it, alone or over another picture, looks on
// the X server as the tests compose it: what was written last where it was written, and
// clear where it was cleared.
TEST_F(X11RenderPicturesWindow, APageWrittenInPlaceShowsWhatWasWrittenLast)
{
    const QImage picture = limb();
    QImage under(50, 40, QImage::Format_ARGB32_Premultiplied);
    under.fill(QColor(30, 90, 200, 160));
    const QSize pageSize(90, 80);
    const KeptPictures::Id onServer[] = { server->keep(under), server->keepPage(pageSize) };
    const KeptPictures::Id onClient[] = { client.keep(under), client.keepPage(pageSize) };
    ASSERT_NE(onServer[1], KeptPictures::none);

    struct Case {
        std::string name;
        QPoint writtenAt;
        QRect cleared;
        bool over = false;
    };
    const std::vector<Case> cases {
        { "alone", QPoint(10, 5), QRect() },
        { "moved, the old place cleared", QPoint(40, 20), QRect(10, 5, 30, 15) },
        { "over a picture", QPoint(30, 25), QRect(40, 20, 36, 5), true },
    };
    const QRect box(QPoint(0, 0), windowSize);
    for (const Case& c : cases) {
        const auto write = [&](KeptPictures& kept, KeptPictures::Id page) {
            kept.put(page, picture, c.writtenAt);
            if (!c.cleared.isEmpty())
                kept.clear(page, c.cleared);
        };
        write(*server, onServer[1]);
        write(client, onClient[1]);
        const auto laid = [&](const KeptPictures::Id (&ids)[2]) {
            std::vector<KeptPictures::Laid> all;
            if (c.over)
                all.push_back({ ids[0], QRect(QPoint(25, 30), under.size()) });
            all.push_back({ .id = ids[1], .pixels = QRect(QPoint(15, 12), picture.size()), .from = c.writtenAt });
            return all;
        };
        server->compose(box, laid(onServer));
        client.compose(box, laid(onClient));
        const QImage shown = windowPixels(connection, window.id);
        ASSERT_FALSE(shown.isNull()) << c.name;
        EXPECT_EQ(apart(shown, client.window(), 1).beyond, 0) << c.name;
    }
}

}
}
