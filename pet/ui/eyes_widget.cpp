#include "pet/ui/eyes_widget.h"

#include "pet/custom/custom_store.h"
#include "pet/rig/capability.h"
#include "pet/rig/eye_scene.h"
#include "pet/rig/textures.h"

#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <cmath>

namespace pemmo {

namespace {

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
{
    m_model->config = std::move(config);
    m_model->scale = scale;
    m_model->surface = surface;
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

EyesWidget::~EyesWidget()
{
    m_ticker.stop();
}

void EyesWidget::setParameters(EyeConfig config, double scale, EyeSurface surface)
{
    m_model->config = std::move(config);
    m_model->scale = scale;
    m_model->surface = surface;
    update();
}

void EyesWidget::tick(double elapsedS)
{
    const double dt = m_lastElapsedS == 0 ? firstStepS : elapsedS - m_lastElapsedS;
    m_lastElapsedS = elapsedS;
    if (m_model->config.paused)
        return;
    m_model->advance(std::isfinite(dt) ? std::clamp(dt, 0.0, maxStepS) : 0.0);
    ++m_repaints;
    update();
}

void EyesWidget::resizeEvent(QResizeEvent* event)
{
    m_model->size = event->size();
    QWidget::resizeEvent(event);
}

void EyesWidget::paintFace(QPainter& painter, QSizeF size)
{
    EyesModel& model = *m_model;
    model.size = size;
    if (model.visit)
        m_visitor = model.visitor();
    else
        m_visitor.reset();
    const EyeSceneParams params { .config = model.config,
        .drive = model.drive,
        .gazeLeft = model.pupilLeft,
        .gazeRight = model.pupilRight,
        .scale = 0.22,
        .surface = EyeSurface::widget,
        .paintBackground = false,
        .showWish = true,
        .visitor = m_visitor ? &*m_visitor : nullptr,
        .visitorAmount = model.visitorReach(),
        .visitorOnLeft = model.visit ? model.visit->fromLeft : true };
    m_canvas.begin(painter);
    EyeScene::paint(m_canvas, size, params);
    m_canvas.end();
}

void EyesWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintFace(painter, QSizeF(size()));
}

}
