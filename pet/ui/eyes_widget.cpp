/*
 * Runs a live face inside a widget. A timer calls tick, which advances the model by a bounded
 * step, refreshes the kept visitor settings and asks for a repaint. The paint event then has the
 * pool draw paintFace into an image and copies that image to the widget. Painting reads the model,
 * the scale, the surface and the kept visitor, so whatever changes them has to request an update
 * for the change to show.
 */
#include "pet/ui/eyes_widget.h"

#include "pet/custom/custom_store.h"
#include "pet/rig/capability.h"
#include "pet/rig/eye_scene.h"
#include "pet/rig/textures.h"

#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace pemmo {

namespace {

// Fills in the default only where the caller supplied no styleChannels, so a caller's own source
// wins.
EyesModelSources withStyleChannels(EyesModelSources sources)
{
    if (!sources.styleChannels)
        sources.styleChannels = &capability::styleChannels;
    return sources;
}

}

EyesWidget::EyesWidget(EyeConfig config, double scale, EyeSurface surface, ModelReady onModel,
    EyesModelSources sources, QWidget* parent)
    : QWidget(parent)
    , m_model(std::make_unique<EyesModel>(withStyleChannels(std::move(sources))))
    , m_scale(scale)
    , m_surface(surface)
{
    // The configuration goes in before onModel runs, so the callback meets a model already set up,
    // and before the first tick can advance it.
    m_model->config = std::move(config);
    if (onModel)
        onModel(*m_model);
    // Pictures and custom shapes arrive late; the face shows them as they come.
    connect(&Textures::instance(), &Textures::changed, this, qOverload<>(&QWidget::update));
    connect(&CustomStore::instance(), &CustomStore::changed, this, qOverload<>(&QWidget::update));
    m_ticker.setInterval(frameMs);
    m_ticker.setTimerType(Qt::PreciseTimer);
    connect(&m_ticker, &QTimer::timeout, this,
        [this] { tick(static_cast<double>(m_started.nsecsElapsed()) / 1e9); });
    m_started.start();
    m_ticker.start();
}

QRectF EyesWidget::boxAround(const QRectF& square)
{
    // The inverse of squareShare: a square 52 wide gets a box 100 wide around the same centre.
    const double side = square.width() / squareShare;
    return { square.center() - QPointF(side / 2, side / 2), QSizeF(side, side) };
}

EyesWidget::~EyesWidget()
{
    m_ticker.stop();
}

void EyesWidget::setParameters(EyeConfig config, double scale, EyeSurface surface)
{
    m_model->config = std::move(config);
    m_scale = scale;
    m_surface = surface;
    // Forgetting the start time makes followVisitor fetch the visitor again even when the same
    // visit goes on, since the new configuration may alter it.
    m_visitorStartMs.reset();
    followVisitor();
    update();
}

void EyesWidget::tick(double elapsedS)
{
    const double dt = m_lastElapsedS == 0 ? firstStepS : elapsedS - m_lastElapsedS;
    // Recorded even while paused, so the first step after a pause covers one frame gap and not the
    // whole pause.
    m_lastElapsedS = elapsedS;
    if (m_model->config.paused)
        return;
    // A gap of 0.2 s advances the face by 0.05 s, and a backward one by 0. The finite check comes
    // first because clamp would let a NaN through.
    m_model->advance(std::isfinite(dt) ? std::clamp(dt, 0.0, maxStepS) : 0.0);
    followVisitor();
    ++m_repaints;
    update();
}

void EyesWidget::resizeEvent(QResizeEvent* event)
{
    m_model->size = event->size();
    QWidget::resizeEvent(event);
}

void EyesWidget::followVisitor()
{
    const std::optional<Visit>& visit = m_model->visit();
    if (!visit) {
        m_visitor.reset();
        m_visitorStartMs.reset();
        return;
    }
    // The start time identifies the visit. An empty m_visitorStartMs equals no time, so a fresh
    // visit always goes on to the fetch.
    if (m_visitorStartMs == visit->startMs)
        return;
    m_visitor = m_model->visitor();
    m_visitorStartMs = visit->startMs;
}

void EyesWidget::paintFace(QPainter& painter, QSizeF size) const
{
    const EyesModel& model = *m_model;
    const std::optional<Visit>& visit = model.visit();
    const bool visiting = visit && m_visitor;
    const EyeSceneParams params { .config = model.config,
        .drive = model.drive(),
        .gazeLeft = model.gaze().pupilLeft(),
        .gazeRight = model.gaze().pupilRight(),
        .scale = m_scale,
        .surface = m_surface,
        .paintBackground = false,
        .showWish = true,
        .visitor = visiting ? &*m_visitor : nullptr,
        .visitorAmount = visiting ? model.visitorReach() : 0.0,
        .visitorOnLeft = visiting ? visit->fromLeft : true };
    m_canvas.begin(painter);
    EyeScene::paint(m_canvas, size, params);
    m_canvas.end();
}

void EyesWidget::paintEvent(QPaintEvent* event)
{
    // The face is painted on one pool thread, as on the desk: painted here, Qt's raster
    // engine would spread its large blends over the whole pool and wake it many times
    // a frame.
    const double ratio = devicePixelRatioF();
    const QImage& picture = m_pool.paint(event->rect(), ratio, [&](QPainter& painter) {
        painter.setRenderHint(QPainter::Antialiasing);
        paintFace(painter, QSizeF(size()));
    });
    const QRect pixels = PoolPainting::devicePixels(event->rect(), ratio);
    // Built from the whole device pixels, not from the event's rectangle, so each image pixel
    // covers one device pixel: at ratio 1.5, 3 pixels span 2 widget units.
    const QRectF target(pixels.x() / ratio, pixels.y() / ratio, pixels.width() / ratio, pixels.height() / ratio);
    QPainter(this).drawImage(target, picture, QRectF(QPointF(0, 0), pixels.size()));
}

}
