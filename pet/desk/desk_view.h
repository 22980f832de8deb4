#pragma once

#include "pet/desk/painting/desk_picture.h"
#include "pet/desk/shown_box.h"
#include "toolkit/canvas.h"
#include "toolkit/clock.h"
#include "toolkit/kept_pictures.h"

#include <QPointer>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace pemmo {

class DeskPet;
enum class MoreAreas : std::uint8_t;
class DeskPictures;
class PictureFrame;
class ShownWindow;
class StageWindow;
class X11RenderPictures;

// The desk window's content: shows the desk pet's scene and tells the pet what the user's
// hand does on it: a tap, a drag once the pointer moved beyond the platform's drag distance,
// a secondary click; a tap on the dream bubble pops it, and a drag from there does nothing.
//
// The scene is laid out on a stage as large as a screen, in the stage's points. Through a
// stage window the view's window covers only the box of the stage that holds what is drawn,
// moved and sized with it; without one the view is the stage. Each repaint the pet asks for
// is shown at once, in the same wake-up: on X11 straight onto the window, past Qt's backing
// store, with the window's box and shape sent together with its pixels, and the frame kept
// on the X server, which fills from it whatever of the window it uncovers. There the pet is
// composed on the X server from pictures of its pieces kept there (see DeskPictures); where
// the server cannot keep them, the areas that changed are painted on the client and only
// the pixels that came out different are sent.
class DeskView : public QWidget {
    Q_OBJECT
public:
    // `clock` paces how long the picture keeps room it no longer needs.
    explicit DeskView(const Clock& clock = SystemClock::instance(), QWidget* parent = nullptr);
    ~DeskView() override;

    // The pet to show; a new style's pet replaces the old one.
    void showPet(DeskPet* pet);
    // The top-level window shows only the box of the stage that holds the drawing; the
    // stage is the window's.
    void setStageWindow(StageWindow* window);
    // Whether only the pixels the scene covers (at least half opaque) show, as where a
    // translucent window cannot be composited: the window's shape then follows them.
    void setShaped(bool shaped);

    // What the window shows, in its device pixels.
    [[nodiscard]] QImage shown() const;
    // The box of the stage the window shows, device pixels.
    [[nodiscard]] QRect box() const { return m_box; }
    // Whether the pet is composed from pictures kept on the X server.
    [[nodiscard]] bool composes() const { return m_pictures != nullptr; }
    // Whether the window has shown a pet since this view was made.
    [[nodiscard]] bool hasShownPet() const { return m_hasShownPet; }
    // None on X11, where the view lays its pixels on its window itself.
    [[nodiscard]] QPaintEngine* paintEngine() const override;

signals:
    // The window showed a pet for the first time.
    void petShown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The pet asks for `area` (stage points) to be painted again.
    void repaint(const QRect& area, MoreAreas more);
    // Shows the pet as it is now; `area` (stage points) is what changed where the pixels are
    // painted on the client.
    void render(const QRect& area);
    void renderComposed();
    void renderDrawn(const QRect& area);
    // The window to send to (made again when Qt made a new one); none where Qt paints.
    [[nodiscard]] ShownWindow* shownWindow();
    // Moves the window over `box` (stage device pixels); whether it changed.
    bool place(const QRect& box);
    // The window keeps its frame on a drawable at least `size` (device pixels) large; one
    // made anew is composed onto from now on.
    void keepFrameFor(QSize size);
    // Lays the pixels of `areas` (device pixels of a window over the box at `boxAt`) of the
    // painted picture on the window's frame.
    void sendDrawn(const QRegion& areas, QPoint boxAt);
    // The shape of a window over `box` for `covered` (both stage device pixels): that,
    // while the window is shaped; none, else.
    [[nodiscard]] std::optional<QRegion> shapeFor(const QRegion& covered, const QRect& box) const;
    // Gives the window `shape` (window device pixels; none for all of it).
    void reshape(const std::optional<QRegion>& shape);
    void finishFrame();
    // The stage's size in points: the stage window's, else the view's own.
    [[nodiscard]] QSize stageSize() const;
    // A point of the view, or of the screen, in stage points.
    [[nodiscard]] QPointF stagePoint(const QMouseEvent& event) const;
    void stageChanged();
    // Reads the screen's refresh rate and pixel ratio, and tells the pet.
    void tellDisplay();
    void tapDown();
    void shownOnce();

    // A held press shows as a tap down after this long, unless a drag started first.
    static constexpr int tapDownMs = 100;

    // The left button's press, until its release.
    struct Press {
        QPointF at;
        std::optional<std::int64_t> stampMs;
        bool tapped = false;
        bool dragging = false;
        bool onBubble = false;
    };

    const Clock& m_clock;
    QPointer<DeskPet> m_pet;
    StageWindow* m_stage = nullptr;
    Canvas m_canvas;
    DeskPicture m_picture;
    // On X11 the view's pixels go straight to its top-level window: Qt's backing store would
    // keep a second window-sized copy and wait for the X server before each frame.
    bool m_onScreen = false;
    std::unique_ptr<ShownWindow> m_window;
    std::uint32_t m_visual = 0;
    // The drawable the window keeps its frame on, as last laid; 0 before the first.
    std::uint32_t m_framedOn = 0;
    std::unique_ptr<X11RenderPictures> m_kept;
    std::unique_ptr<DeskPictures> m_pictures;
    std::unique_ptr<PictureFrame> m_frame;
    std::vector<KeptPictures::Laid> m_laid;
    ShownBox m_fit;
    QRect m_box;
    // The window's device pixels a point, asked of its screen when the view is shown or
    // its window changes screens, not at every frame.
    double m_ratio = 1;
    bool m_shaped = false;
    std::optional<QRegion> m_shape;
    std::optional<Press> m_press;
    QTimer m_tapTimer;
    bool m_hasShownPet = false;
};

}
