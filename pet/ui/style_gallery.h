#pragma once

#include "pet/settings/eye_config.h"

#include <QPointF>
#include <QString>
#include <QWidget>

#include <optional>
#include <string>

namespace pemmo {

// A still picture of the face of a settings record: eyes open, looking a little aside,
// at a size that fits wide-set eyes. It repaints when its settings change or a picture it
// waits for arrives, and not when it is given equal settings.
class StyleThumb : public QWidget {
    Q_OBJECT
public:
    static constexpr QPointF gaze { 0.1, 0.18 };

    explicit StyleThumb(EyeConfig config, QWidget* parent = nullptr);

    void setConfig(const EyeConfig& config);
    [[nodiscard]] const EyeConfig& config() const { return m_config; }
    // min(0.34, 0.94 / ((widget eye spacing + 1) x 2)): wide-set eyes shrink the face.
    [[nodiscard]] static double fittedFactor(const EyeConfig& config);
    // Paints the face into `size`; what the widget paints.
    static void paintFace(QPainter& painter, QSizeF size, const EyeConfig& config);
    // Paints asked for: changes of settings and arrivals of pictures.
    [[nodiscard]] int repaintsAsked() const { return m_repaintsAsked; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void repaint();

    EyeConfig m_config;
    int m_repaintsAsked = 0;
};

// A friend's pet by its style id: the thumbnail of that style's default look, or the
// style's emoji when the id names no drawable style (the custom style included, so a
// friend's own shape never shows as this user's).
class PetFace : public QWidget {
    Q_OBJECT
public:
    PetFace(const std::string& styleId, int size, QWidget* parent = nullptr);

    // The style drawn, or none when the emoji stands in.
    [[nodiscard]] static std::optional<EyeStyle> drawableStyle(const std::string& styleId);
    [[nodiscard]] const QString& emoji() const { return m_emoji; }
    [[nodiscard]] StyleThumb* thumb() const { return m_thumb; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    StyleThumb* m_thumb = nullptr;
    QString m_emoji;
};

}
