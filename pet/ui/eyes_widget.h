#pragma once

#include "pet/face/eyes_model.h"
#include "pet/settings/eye_config.h"
#include "toolkit/canvas.h"
#include "toolkit/pool_painting.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace pemmo {

// A self-contained live face for the panel screens: it owns a face model, steps it on a
// frame ticker and paints it. A new outfit is shown by building a new widget.
class EyesWidget : public QWidget {
    Q_OBJECT

public:
    // Receives the model once it exists, so that the screen can trigger gestures on it.
    using ModelReady = std::function<void(EyesModel&)>;

    // Frame gap of the ticker.
    static constexpr int frameMs = 16;
    // The first tick's step and the longest step after a stall, seconds.
    static constexpr double firstStepS = 0.016;
    static constexpr double maxStepS = 0.05;
    // The face's share of the widget's size.
    static constexpr double defaultScale = 0.22;
    // A panel's pet stands in a square of this share of the widget, the rest left for
    // its limbs and props (a heart's arm held out sideways reaches 0.9 squares from the
    // middle); the face keeps the default size relative to the square.
    static constexpr double squareShare = 0.52;
    static constexpr double squareScale = defaultScale * squareShare;
    // The widget's box around a pet's square.
    [[nodiscard]] static QRectF boxAround(const QRectF& square);

    explicit EyesWidget(EyeConfig config, double scale = defaultScale, EyeSurface surface = EyeSurface::widget,
        ModelReady onModel = {}, EyesModelSources sources = {}, QWidget* parent = nullptr);
    ~EyesWidget() override;

    // The view was rebuilt with new parameters.
    void setParameters(EyeConfig config, double scale, EyeSurface surface);

    [[nodiscard]] EyesModel& model() { return *m_model; }
    // One frame, `elapsedS` seconds after the ticker started; the ticker calls it.
    void tick(double elapsedS);
    // Frames that asked for a repaint.
    [[nodiscard]] int repaints() const { return m_repaints; }

    // Paints the face as the model shows it into `size`, at the widget's scale and
    // surface; reads the model and changes nothing of it. The paint event aims it at the
    // widget.
    void paintFace(QPainter& painter, QSizeF size) const;
    [[nodiscard]] double scale() const { return m_scale; }
    [[nodiscard]] EyeSurface surface() const { return m_surface; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Keeps the visiting friend's settings while a visit lasts, so a paint builds none.
    void followVisitor();

    std::unique_ptr<EyesModel> m_model;
    double m_scale = defaultScale;
    EyeSurface m_surface = EyeSurface::widget;
    QTimer m_ticker;
    QElapsedTimer m_started;
    double m_lastElapsedS = 0;
    int m_repaints = 0;
    // Scratch of the paints, kept so a frame allocates nothing.
    mutable Canvas m_canvas;
    PoolPainting m_pool;
    std::optional<EyeConfig> m_visitor;
    std::optional<std::int64_t> m_visitorStartMs; // the visit m_visitor belongs to
};

}
