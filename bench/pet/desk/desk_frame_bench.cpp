// One desk frame of every style at 240 points: the desk pet's step (motion, face, mind,
// repaint gate) and the painting of the area it asks to repaint into the window's picture,
// as the desk window does it. "rest" is a still, awake pet stepping at 30 Hz, painting only
// when its gate says so; "moving" is a pet travelling across the screen at 60 Hz, painting
// every frame; "carried" is a pet the user drags to and fro, and "move" one playing its
// scripted moves one after another, both at 60 Hz, for the default pet and the plain eyes.
// Real time: the painting runs on a pool thread while the frame waits. Counters: the share
// of frames that painted, the paints per frame (a face that changed along with sprites
// elsewhere is painted apart), the share whose pixels changed, the pixels of an average
// changed area, and the process's CPU time a frame, every thread's (steadier than real time
// on a busy machine).
// "composed" is the same pet shown through pictures kept where the window is shown (here a
// stand-in that keeps nothing, as the X server's part of the work is not the client's):
// "rest", "moving" and "move" as above, "fresh" a still pet whose every piece is drawn anew
// each frame, as at its first frame or while it spins; "standard" is a pet at the size it
// starts at. "drawn" counts the pieces drawn a frame, of them "eyes", "mouth", "brows",
// "blush", "whiskers" and "props" those of the face's parts and "body", "pieces", "legs",
// "arms", "ears", "tail", "effects" and "weather" those of the others (where any are),
// "layers" what lay behind or in front of the pet drawn a frame, "turned" the pictures of
// pieces laid by a transform resampled a frame for a way they lie again, "laid_turned" the
// pictures a frame laid turned (resampled as they are laid), "sent_kb" the
// kilobytes of pictures sent a frame and "layers_kb" those of what lay behind or in front; "travel" is "moving" for a fixed number of frames,
// at the size it starts at and at 240 points.
// DeskStep is the step alone of a still pet, awake or dozing, stepped when its pacer asks:
// "quiet_us" is the CPU time of a step that painted nothing (this thread's), "quiet" the
// share of such steps, "unsent" the share of steps that changed no pixel (painted or not),
// "own_us" the CPU time of any step less that of its paints, "main_us" that of any step with
// its paints (the thread that steps, not the one that draws new pieces), and
// "steps_s" the steps a second of the pet's time. "walking" is the default pet travelling
// to and fro, "saying" one doing so while it says a line over and over, and "acting" one
// playing its scripted moves, all stepped when their pacer asks, as "rest" is;
// "composed/rest", "composed/walking", "composed/saying" and "composed/acting" are those
// pets at the size they start at, shown through kept pictures, with the counters of
// "composed" besides; "composed/sleep_talk" is a dozing one that talks in its sleep, a line
// after another.
// "server" runs "rest", "walking", "saying", "acting" and "travel" of the default pet at the size it
// starts at through pictures kept on a real X server, composed on the frame a window of the
// view's size keeps and shown from it as the desk window shows them (run with
// QT_QPA_PLATFORM=xcb on an X server with RENDER; otherwise they are not registered);
// "shaped" besides finds the window's shape whenever what is laid changed and shapes the
// window to it, as a window shaped to the pet without a compositing manager does. "x_us" is
// the X server's CPU time a frame (its process named by its lock file), read after a round
// trip at the end.
// "custom" is the custom style showing a document of its own: "busy", a larger than usual
// pet of nine outlines, and the heaviest documents a store reads, "grid" (256 shapes of 64
// points) and "star" (one outline of 16,384 points), their outlines as wide as the canvas:
// "composed/rest", "composed/moving" and "DeskStep/composed/rest" at 240 points.

#include "bench/support/desk_stand_ins.h"
#include "bench/support/gui_bench.h"
#include "bench/support/pictures_arrived.h"
#include "pet/custom/custom_store.h"
#include "pet/desk/desk_pet.h"
#include "pet/desk/painting/desk_picture.h"
#include "pet/desk/motion/pet_size.h"
#include "pet/desk/painting/desk_pictures.h"
#include "pet/face/eyes_model.h"
#include "pet/host_link/desk_channel.h"
#include "pet/rig/rig_selection.h"
#include "pet/style/eye_style.h"
#include "pet/style/eye_style_specs.h"
#include "toolkit/canvas.h"
#include "toolkit/clock.h"
#include "toolkit/linked_messengers.h"
#include "toolkit/method_channel.h"
#include "toolkit/picture_frame.h"
#include "toolkit/x11_connection.h"
#include "toolkit/x11_render_pictures.h"
#include "toolkit/x11_shown_window.h"
#include "tests/support/custom_docs.h"
#include "tests/support/event_loop.h"
#include "tests/support/temp_engine_prefs.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QSurfaceFormat>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace pemmo;
using bench::FrameClock;
using bench::NoPictures;

constexpr double petSize = 240;
constexpr QSize view(1280, 800);
constexpr std::int64_t restStepUs = 33'333;
constexpr std::int64_t movingStepUs = 16'667;
// Ten seconds of travel, at 60 Hz.
constexpr int travelFrames = 600;
const std::int64_t tickerUs = desk_pace::periodUs(Pace::ticker, desk_pace::defaultRefreshHz);

// How the desk window shows the pet: painted on the client, or composed from kept pictures
// kept by a stand-in or on the X server.
enum class Shown : std::uint8_t { drawn, composed, server };

// A window of the view's size on the X server that pictures kept there are composed on.
struct OnServer {
    QWindow window;
    std::unique_ptr<X11RenderPictures> kept;
    std::unique_ptr<X11ShownWindow> shown;

    // None where Qt does not run on X11 or the server keeps no pictures.
    static std::unique_ptr<OnServer> open()
    {
        if (QGuiApplication::platformName() != "xcb")
            return nullptr;
        auto server = std::make_unique<OnServer>();
        server->window.setFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowDoesNotAcceptFocus);
        QSurfaceFormat format;
        format.setAlphaBufferSize(8);
        server->window.setFormat(format);
        server->window.resize(view);
        server->window.show();
        const auto id = static_cast<std::uint32_t>(server->window.winId());
        server->kept = X11RenderPictures::open();
        server->shown = X11ShownWindow::forWindow(id, id);
        if (!server->kept || !server->shown || !server->kept->takes(server->shown->visual()))
            return nullptr;
        server->kept->aimAt(server->shown->frameFor(view), server->shown->visual());
        return server;
    }

    // The X server's CPU time so far, once it has done all asked of it; 0 where its process
    // is not found.
    static double cpuUs()
    {
        xcb_connection_t* connection = qtX11Connection();
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
        const QByteArray display = qgetenv("DISPLAY");
        const qsizetype colon = display.indexOf(':');
        const qsizetype dot = display.indexOf('.', colon);
        const QByteArray number = display.mid(colon + 1, dot < 0 ? -1 : dot - colon - 1);
        long pid = 0;
        std::ifstream("/tmp/.X" + number.toStdString() + "-lock") >> pid;
        double ns = 0;
        if (pid > 0)
            std::ifstream("/proc/" + std::to_string(pid) + "/schedstat") >> ns;
        return ns / 1e3;
    }
};

// The parts whose pieces drawn are counted apart, and their counters' names.
struct CountedPart {
    PartKind kind;
    int counted;
};
constexpr std::array partNames { "eyes", "mouth", "brows", "blush", "whiskers", "props", "body", "pieces", "legs",
    "arms", "ears", "tail", "effects", "weather" };
constexpr std::array countedParts { CountedPart { PartKind::eyeLeft, 0 }, CountedPart { PartKind::eyeRight, 0 },
    CountedPart { PartKind::mouth, 1 }, CountedPart { PartKind::brows, 2 }, CountedPart { PartKind::blush, 3 },
    CountedPart { PartKind::whiskers, 4 }, CountedPart { PartKind::props, 5 }, CountedPart { PartKind::head, 6 },
    CountedPart { PartKind::pieces, 7 }, CountedPart { PartKind::piecesFront, 7 }, CountedPart { PartKind::feet, 8 },
    CountedPart { PartKind::legs, 8 }, CountedPart { PartKind::hands, 9 }, CountedPart { PartKind::arms, 9 },
    CountedPart { PartKind::ears, 10 }, CountedPart { PartKind::tail, 11 }, CountedPart { PartKind::emote, 12 },
    CountedPart { PartKind::wish, 12 }, CountedPart { PartKind::flash, 12 }, CountedPart { PartKind::weatherBehind, 13 },
    CountedPart { PartKind::weatherFront, 13 } };
using PartCounts = std::array<std::int64_t, partNames.size()>;

// A desk pet with a host that answers every call, and the desk window's way of painting.
class Desk {
public:
    explicit Desk(EyeStyle style, Shown shown = Shown::drawn, double size = petSize, bool shaped = false)
        : m_shown(shown)
        , m_shaped(shaped)
        , m_rig(procedural::rigFor(styleSpec(style)))
        , m_host(hostChannel::desk, m_link.host())
        , m_channel(m_link.engine())
        , m_server(shown == Shown::server ? OnServer::open() : nullptr)
        , m_kept(m_server ? static_cast<KeptPictures&>(*m_server->kept) : m_noPictures)
    {
        if (m_server) {
            m_pictures.keepCovered(shaped);
            m_pictures.fadeByShape(shaped);
        }
        m_host.setMethodCallHandler([](const MethodCall&, const MethodResponder& responder) { responder.success(); });
        m_pet = std::make_unique<DeskPet>(EyeConfig {}.withStyle(style),
            DeskPetServices { .clock = m_clock, .host = m_channel, .seed = 5 });
        m_picture.setView(view, 1.0);
        m_pet->setViewSize(QSizeF(view));
        m_pet->resize(size);
        m_pet->roam().put(400, 300);
        // Each area is painted as it is asked for, while the pet tells what the paint is
        // for (the whole pet, sprites or the face alone), as the desk window paints it.
        QObject::connect(m_pet.get(), &DeskPet::repaintNeeded,
            [this](const QRect& area, MoreAreas more) { paint(area, more); });
    }

    void frame(std::int64_t stepUs)
    {
        m_clock.advance(stepUs);
        const int paints = m_paints;
        const int changes = m_changes;
        const double paintUs = m_paintUs;
        const double before = threadCpuUs();
        m_pet->step();
        const double cpuUs = threadCpuUs() - before;
        const bool painted = m_paints > paints;
        m_framesPainted += painted ? 1 : 0;
        m_framesUnsent += m_changes == changes ? 1 : 0;
        m_ownUs += cpuUs - (m_paintUs - paintUs);
        m_mainUs += cpuUs;
        if (!painted) {
            ++m_quietSteps;
            m_quietUs += cpuUs;
        }
    }

    static double threadCpuUs()
    {
        timespec now {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
    }

    void paint(const QRect& area, MoreAreas more)
    {
        ++m_paints;
        // Composed, the pet is laid whole as it stands at the frame's last area.
        if (m_shown != Shown::drawn && more == MoreAreas::yes)
            return;
        const double before = threadCpuUs();
        double pixels = 0;
        if (m_shown != Shown::drawn) {
            if (m_fresh)
                m_pictures.forget();
            m_pet->layPictures(m_pictures, 1.0);
            countPartsDrawn();
            m_laidTurned += std::ranges::count_if(m_pictures.laid(), [](const KeptPictures::Laid& laid) { return laid.turned; });
            const QRect window(QPoint(0, 0), view);
            const bool changed = !std::ranges::equal(m_pictures.laid(), m_frame.shown());
            const std::span<const QRect> composed = m_frame.show(m_pictures.laid(), window);
            for (const QRect& area : composed)
                pixels += static_cast<double>(area.width()) * area.height();
            // Laid on the window's frame, shaped and shown as the desk window does it.
            if (m_shaped && changed)
                reshape(window);
            if (m_server) {
                m_server->shown->showFrame(composed);
                m_server->shown->flush();
            }
        } else {
            const QRect changed = m_pet->paintOn(m_picture, m_canvas, area);
            pixels = static_cast<double>(changed.width()) * changed.height();
        }
        m_paintUs += threadCpuUs() - before;
        if (pixels == 0)
            return;
        ++m_changes;
        m_changedPixels += pixels;
    }

    // The window shaped to the pet as it lies now, as the desk window shapes it without a
    // compositing manager.
    void reshape(const QRect& window)
    {
        const QRegion shape = m_pictures.covered() & window;
        benchmark::DoNotOptimize(shape);
        if (!m_server || shape == m_shape)
            return;
        m_server->shown->shape(shape);
        m_shape = shape;
    }

    // Every piece is drawn anew at each paint.
    void drawFresh() { m_fresh = true; }
    // Pictures of pieces drawn so far.
    std::int64_t piecesDrawn() const { return m_pictures.drawn(); }
    std::int64_t turnedKept() const { return m_pictures.turnedKept(); }
    // Pictures laid turned, resampled by the server, so far.
    std::int64_t laidTurned() const { return m_laidTurned; }
    // What lay behind the pet or in front of it drawn so far, and the bytes of pictures sent.
    std::int64_t layersDrawn() const { return m_pictures.layersDrawn(); }
    std::int64_t bytesSent() const { return m_noPictures.sent(); }
    bool onServer() const { return m_server != nullptr; }
    std::int64_t layerBytes() const { return m_pictures.layerBytes(); }
    // Pieces of the counted parts drawn so far, by CountedPart::counted.
    const PartCounts& partsDrawn() const { return m_partsDrawn; }

    DeskPet& pet() { return *m_pet; }
    std::int64_t nowMs() const { return m_clock.monotonicMs(); }
    std::int64_t nowUs() const { return m_clock.monotonicUs(); }
    // Frames that painted, paints, those whose pixels changed, and the pixels that changed.
    int framesPainted() const { return m_framesPainted; }
    int paints() const { return m_paints; }
    int changes() const { return m_changes; }
    double changedPixels() const { return m_changedPixels; }
    // Steps that painted nothing, and their CPU time, this thread's.
    int quietSteps() const { return m_quietSteps; }
    // Frames that changed no pixel, painted or not: they send the window nothing.
    int framesUnsent() const { return m_framesUnsent; }
    double quietUs() const { return m_quietUs; }
    // The steps' CPU time less their paints', this thread's.
    double ownUs() const { return m_ownUs; }
    // The steps' CPU time with their paints', this thread's.
    double mainUs() const { return m_mainUs; }

private:
    void countPartsDrawn()
    {
        const std::vector<Part>& parts = m_rig.parts();
        for (const RigPiece& piece : m_pictures.drawnLast()) {
            if (piece.part < 0 || static_cast<std::size_t>(piece.part) >= parts.size())
                continue;
            const PartKind kind = parts[static_cast<std::size_t>(piece.part)].kind;
            for (const CountedPart& counted : countedParts) {
                if (counted.kind == kind)
                    ++m_partsDrawn[static_cast<std::size_t>(counted.counted)];
            }
        }
    }

    Shown m_shown;
    bool m_shaped;
    const Rig& m_rig;
    PartCounts m_partsDrawn {};
    bool m_fresh = false;
    FrameClock m_clock;
    LinkedMessengers m_link;
    MethodChannel m_host;
    DeskChannel m_channel;
    std::unique_ptr<DeskPet> m_pet;
    DeskPicture m_picture;
    Canvas m_canvas;
    NoPictures m_noPictures;
    std::unique_ptr<OnServer> m_server;
    KeptPictures& m_kept;
    DeskPictures m_pictures { m_kept };
    PictureFrame m_frame { m_kept };
    QRegion m_shape;
    std::int64_t m_laidTurned = 0;
    int m_framesPainted = 0;
    int m_paints = 0;
    int m_changes = 0;
    double m_changedPixels = 0;
    int m_quietSteps = 0;
    int m_framesUnsent = 0;
    double m_quietUs = 0;
    double m_paintUs = 0;
    double m_ownUs = 0;
    double m_mainUs = 0;
};

// What the frames before the measured ones did.
struct Counts {
    explicit Counts(const Desk& desk)
        : frames(desk.framesPainted())
        , pieces(desk.piecesDrawn())
        , turned(desk.turnedKept())
        , laidTurned(desk.laidTurned())
        , layers(desk.layersDrawn())
        , sent(desk.bytesSent())
        , layerSent(desk.layerBytes())
        , parts(desk.partsDrawn())
        , paints(desk.paints())
        , changes(desk.changes())
        , pixels(desk.changedPixels())
        , cpuUs(processCpuUs())
        , serverUs(desk.onServer() ? OnServer::cpuUs() : 0)
    {
    }
    // Every thread's CPU time so far.
    static double processCpuUs()
    {
        timespec now {};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
    }
    int frames;
    std::int64_t pieces;
    std::int64_t turned;
    std::int64_t laidTurned;
    std::int64_t layers;
    std::int64_t sent;
    std::int64_t layerSent;
    PartCounts parts;
    int paints;
    int changes;
    double pixels;
    double cpuUs;
    double serverUs;
};

void report(benchmark::State& state, const Desk& desk, const Counts& before)
{
    const double frames = static_cast<double>(state.iterations());
    state.counters["painted"] = (desk.framesPainted() - before.frames) / frames;
    state.counters["paints"] = (desk.paints() - before.paints) / frames;
    state.counters["changed"] = (desk.changes() - before.changes) / frames;
    state.counters["px"] = (desk.changedPixels() - before.pixels) / std::max(1, desk.changes() - before.changes);
    state.counters["cpu_us"] = (Counts::processCpuUs() - before.cpuUs) / frames;
    if (desk.onServer())
        state.counters["x_us"] = (OnServer::cpuUs() - before.serverUs) / frames;
    state.counters["drawn"] = static_cast<double>(desk.piecesDrawn() - before.pieces) / frames;
    state.counters["turned"] = static_cast<double>(desk.turnedKept() - before.turned) / frames;
    state.counters["laid_turned"] = static_cast<double>(desk.laidTurned() - before.laidTurned) / frames;
    state.counters["layers"] = static_cast<double>(desk.layersDrawn() - before.layers) / frames;
    state.counters["sent_kb"] = static_cast<double>(desk.bytesSent() - before.sent) / 1024 / frames;
    state.counters["layers_kb"] = static_cast<double>(desk.layerBytes() - before.layerSent) / 1024 / frames;
    for (std::size_t i = 0; i < partNames.size(); ++i) {
        const std::int64_t drawn = desk.partsDrawn()[i] - before.parts[i];
        if (drawn > 0)
            state.counters[partNames[i]] = static_cast<double>(drawn) / frames;
    }
}

// Lets the pictures a first frame asked for arrive.
void settle(Desk& desk)
{
    desk.frame(restStepUs);
    (void)bench::picturesArrived(5000);
    for (int i = 0; i < 30; ++i)
        desk.frame(restStepUs);
    QCoreApplication::processEvents();
}

void restFrame(benchmark::State& state, EyeStyle style, Shown shown, bool fresh, double size)
{
    Desk desk(style, shown, size);
    settle(desk);
    if (fresh)
        desk.drawFresh();
    const Counts before(desk);
    for (auto _ : state) {
        desk.frame(restStepUs);
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    report(state, desk, before);
}

// What a paced pet does between its steps.
enum class Doing : std::uint8_t { rest, dozing, walking, acting, saying, sleepTalking };

void stepPaced(benchmark::State& state, Desk& desk, Doing doing, Shown shown)
{
    const bool dozes = doing == Doing::dozing || doing == Doing::sleepTalking;
    desk.pet().model().desk.dozing = dozes;
    // Asleep at night a pet shows its Z's; by day, as the bench's clock runs, a dozing pet
    // shows them under Do Not Disturb.
    desk.pet().model().ambient.quiet = dozes;
    settle(desk);
    const Counts before(desk);
    bool right = true;
    int next = 0;
    const int steps = desk.quietSteps();
    const int unsent = desk.framesUnsent();
    const double us = desk.quietUs();
    const double ownUs = desk.ownUs();
    const double mainUs = desk.mainUs();
    const std::int64_t startUs = desk.nowUs();
    for (auto _ : state) {
        const bool walks = doing == Doing::walking || doing == Doing::saying;
        if (doing == Doing::saying && !desk.pet().model().saying())
            desk.pet().model().sayLine("hello there");
        if (doing == Doing::sleepTalking && !desk.pet().model().saying())
            desk.pet().model().sayDream(DreamKind::sleepTalk);
        if (walks && desk.pet().roam().motion() == RoamMotion::rest) {
            desk.pet().roam().travelTo(right ? 900 : 100, 300, Route::line);
            desk.pet().repace();
            right = !right;
        } else if (doing == Doing::acting && !desk.pet().roam().plan()) {
            desk.pet().roam().put(400, 300);
            desk.pet().wander().moveNow(std::string(moveCatalogue[static_cast<std::size_t>(next++ % moveCount)].key));
            desk.pet().wander().cancelWander();
        }
        // The clock moves to the step its pacer asked for, as the pacer's timer would wake it;
        // the ticker's beat stands for a change due sooner.
        const std::int64_t shortestUs = desk.pet().pace() == Pace::ticker ? tickerUs : 1000;
        desk.frame(std::max<std::int64_t>(desk.pet().nextStepUs() - desk.nowUs(), shortestUs));
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    const int quiet = desk.quietSteps() - steps;
    const double iterations = static_cast<double>(state.iterations());
    state.counters["quiet"] = quiet / iterations;
    state.counters["unsent"] = (desk.framesUnsent() - unsent) / iterations;
    state.counters["quiet_us"] = (desk.quietUs() - us) / std::max(1, quiet);
    state.counters["own_us"] = (desk.ownUs() - ownUs) / iterations;
    state.counters["main_us"] = (desk.mainUs() - mainUs) / iterations;
    state.counters["steps_s"] = iterations / (static_cast<double>(desk.nowUs() - startUs) / 1e6);
    if (shown != Shown::drawn)
        report(state, desk, before);
}

void restStep(benchmark::State& state, EyeStyle style, Doing doing, Shown shown, double size)
{
    Desk desk(style, shown, size);
    stepPaced(state, desk, doing, shown);
}

void travel(benchmark::State& state, Desk& desk)
{
    settle(desk);
    const Counts before(desk);
    bool right = true;
    for (auto _ : state) {
        if (desk.pet().roam().motion() == RoamMotion::rest) {
            state.PauseTiming();
            desk.pet().roam().travelTo(right ? 900 : 100, 300, Route::line);
            right = !right;
            state.ResumeTiming();
        }
        desk.frame(movingStepUs);
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    report(state, desk, before);
}

void movingFrame(benchmark::State& state, EyeStyle style, Shown shown, double size)
{
    Desk desk(style, shown, size);
    travel(state, desk);
}

// The default pet at the size it starts at on the X server, its window shaped or not.
void serverStep(benchmark::State& state, Doing doing, bool shaped)
{
    Desk desk(EyeConfig {}.style, Shown::server, pet_size::standard, shaped);
    stepPaced(state, desk, doing, Shown::server);
}

void serverTravel(benchmark::State& state, bool shaped)
{
    Desk desk(EyeConfig {}.style, Shown::server, pet_size::standard, shaped);
    travel(state, desk);
}

void carriedFrame(benchmark::State& state, EyeStyle style)
{
    Desk desk(style);
    settle(desk);
    const Counts before(desk);
    const QPointF grab(400 + petSize / 2, 300 + petSize / 2);
    desk.pet().panStart(grab, desk.nowMs());
    int i = 0;
    for (auto _ : state) {
        // Two seconds to the right and back, 300 points each way.
        const double x = 300 * std::sin(++i * movingStepUs * 1e-6 * 3.14159);
        desk.pet().panUpdate(grab + QPointF(x, 0), desk.nowMs() + movingStepUs / 1000);
        desk.frame(movingStepUs);
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    desk.pet().panEnd();
    report(state, desk, before);
}

void moveFrame(benchmark::State& state, EyeStyle style, Shown shown, double size)
{
    Desk desk(style, shown, size);
    settle(desk);
    const Counts before(desk);
    int next = 0;
    for (auto _ : state) {
        if (!desk.pet().roam().plan()) {
            state.PauseTiming();
            desk.pet().roam().put(400, 300);
            desk.pet().wander().moveNow(std::string(moveCatalogue[static_cast<std::size_t>(next++ % moveCount)].key));
            desk.pet().wander().cancelWander();
            state.ResumeTiming();
        }
        desk.frame(movingStepUs);
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    report(state, desk, before);
}

void registerServer()
{
    if (!OnServer::open())
        return;
    for (const bool shaped : { false, true }) {
        const std::string kind = shaped ? "DeskStep/server/shaped/" : "DeskStep/server/";
        for (const auto& [doing, name] : { std::pair { Doing::rest, "rest" }, std::pair { Doing::walking, "walking" },
                 std::pair { Doing::saying, "saying" }, std::pair { Doing::acting, "acting" } }) {
            benchmark::RegisterBenchmark((kind + name).c_str(), serverStep, doing, shaped)
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime();
        }
        benchmark::RegisterBenchmark((shaped ? "DeskFrame/server/shaped/travel" : "DeskFrame/server/travel"), serverTravel, shaped)
            ->Iterations(travelFrames)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
    }
}

// The custom style with `doc` open, read by the custom store from preferences of the run's
// own, as at a start.
class OpenCustomDoc {
public:
    explicit OpenCustomDoc(const ShapeDoc& doc)
    {
        CustomStore::resetForTests();
        if (!test::storeCustomDocs(m_prefs.store(), { doc })
            || !test::waitUntil([] { return CustomStore::instance().doc() != nullptr; }))
            std::abort();
    }
    ~OpenCustomDoc() { CustomStore::resetForTests(); }
    OpenCustomDoc(const OpenCustomDoc&) = delete;
    OpenCustomDoc& operator=(const OpenCustomDoc&) = delete;

private:
    test::TempEnginePrefs m_prefs;
};

void registerCustom()
{
    for (const auto& [name, doc] : { std::pair { "busy", test::busyCustomDoc() },
             std::pair { "grid", test::heaviestCustomDoc(false) }, std::pair { "star", test::heaviestCustomDoc(true) } }) {
        const std::string id = std::string("custom/") + name;
        benchmark::RegisterBenchmark(("DeskFrame/composed/rest/" + id).c_str(), [doc](benchmark::State& state) {
            const OpenCustomDoc open(doc);
            restFrame(state, EyeStyle::custom, Shown::composed, false, petSize);
        })->Unit(benchmark::kMicrosecond)->UseRealTime();
        benchmark::RegisterBenchmark(("DeskFrame/composed/moving/" + id).c_str(), [doc](benchmark::State& state) {
            const OpenCustomDoc open(doc);
            movingFrame(state, EyeStyle::custom, Shown::composed, petSize);
        })->Unit(benchmark::kMicrosecond)->UseRealTime();
        benchmark::RegisterBenchmark(("DeskStep/composed/rest/" + id).c_str(), [doc](benchmark::State& state) {
            const OpenCustomDoc open(doc);
            restStep(state, EyeStyle::custom, Doing::rest, Shown::composed, petSize);
        })->Unit(benchmark::kMicrosecond)->UseRealTime();
    }
}

bool registerStyles()
{
    registerServer();
    registerCustom();
    for (const EyeStyle style : { EyeConfig {}.style, EyeStyle::googly }) {
        const std::string id(styleId(style));
        benchmark::RegisterBenchmark(("DeskFrame/carried/" + id).c_str(), carriedFrame, style)->Unit(benchmark::kMicrosecond)->UseRealTime();
        benchmark::RegisterBenchmark(("DeskFrame/move/" + id).c_str(), moveFrame, style, Shown::drawn, petSize)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("DeskStep/walking/" + id).c_str(), restStep, style, Doing::walking, Shown::drawn, petSize)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("DeskStep/acting/" + id).c_str(), restStep, style, Doing::acting, Shown::drawn, petSize)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
    }
    // The default pet and five others across the families (an eye style, a flat critter,
    // two painted families and a vector body), three whose own ears, arms or tail move, and
    // one whose eyes swirl by themselves, at the size they start at, as they show on a desk.
    for (const EyeStyle style : { EyeConfig {}.style, EyeStyle::googly, EyeStyle::frogling, EyeStyle::chick2,
             EyeStyle::bumble2, EyeStyle::valentine, EyeStyle::sprout, EyeStyle::slink, EyeStyle::cocoa,
             EyeStyle::starryNight }) {
        const std::string id = "standard/" + std::string(styleId(style));
        benchmark::RegisterBenchmark(("DeskFrame/composed/rest/" + id).c_str(), restFrame, style, Shown::composed, false,
            pet_size::standard)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("DeskFrame/composed/fresh/" + id).c_str(), restFrame, style, Shown::composed, true,
            pet_size::standard)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("DeskFrame/composed/moving/" + id).c_str(), movingFrame, style, Shown::composed,
            pet_size::standard)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("DeskFrame/composed/move/" + id).c_str(), moveFrame, style, Shown::composed,
            pet_size::standard)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
        for (const auto& [doing, name] : { std::pair { Doing::rest, "rest/" }, std::pair { Doing::dozing, "asleep/" },
                 std::pair { Doing::walking, "walking/" }, std::pair { Doing::acting, "acting/" },
                 std::pair { Doing::saying, "saying/" }, std::pair { Doing::sleepTalking, "sleep_talk/" } }) {
            benchmark::RegisterBenchmark(("DeskStep/composed/" + (name + id)).c_str(), restStep, style, doing,
                Shown::composed, pet_size::standard)
                ->Unit(benchmark::kMicrosecond)
                ->UseRealTime();
        }
    }
    // A fixed number of frames of the default pet travelling to and fro, fast enough for
    // speed lines, so that runs compare frame for frame.
    for (const double size : { pet_size::standard, petSize }) {
        const std::string id = (size == petSize ? "" : "standard/") + std::string(styleId(EyeConfig {}.style));
        benchmark::RegisterBenchmark(("DeskFrame/composed/travel/" + id).c_str(), movingFrame, EyeConfig {}.style,
            Shown::composed, size)
            ->Iterations(travelFrames)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
    }
    for (const EyeStyle style : visibleStyles()) {
        if (style == EyeStyle::custom)
            continue;
        const std::string id(styleId(style));
        benchmark::RegisterBenchmark(("DeskFrame/rest/" + id).c_str(), restFrame, style, Shown::drawn, false, petSize)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("DeskFrame/moving/" + id).c_str(), movingFrame, style, Shown::drawn, petSize)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("DeskFrame/composed/rest/" + id).c_str(), restFrame, style, Shown::composed, false, petSize)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("DeskFrame/composed/fresh/" + id).c_str(), restFrame, style, Shown::composed, true, petSize)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("DeskFrame/composed/moving/" + id).c_str(), movingFrame, style, Shown::composed, petSize)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("DeskStep/rest/" + id).c_str(), restStep, style, Doing::rest, Shown::drawn, petSize)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("DeskStep/asleep/" + id).c_str(), restStep, style, Doing::dozing, Shown::drawn, petSize)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
    }
    return true;
}

}

int main(int argc, char** argv)
{
    return pemmo::bench::runWithGui(argc, argv, registerStyles);
}
