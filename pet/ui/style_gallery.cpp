/*
 * Paints still faces from a settings record, and stands in an emoji where a style id has no face
 * to draw. StyleThumb keeps the settings and hands them to EyeScene at each paint; new settings
 * and loaded textures both reach the screen through its repaint(). PetFace chooses once, in its
 * constructor, between a StyleThumb as its child and an emoji that it paints itself.
 */
#include "pet/ui/style_gallery.h"

#include "pet/ui/labels.h"

#include "pet/core/eye_drive.h"
#include "pet/mind/chatter.h"
#include "pet/rig/eye_scene.h"
#include "pet/rig/textures.h"
#include "toolkit/canvas.h"

#include <QPainter>

#include <algorithm>

namespace pemmo {

namespace {

constexpr double largestFace = 0.34;
constexpr double spread = 0.94;
constexpr double emojiShare = 0.55;

}

StyleThumb::StyleThumb(EyeConfig config, QWidget* parent)
    : QWidget(parent)
    , m_config(std::move(config))
{
    // Textured faces show once their pictures have loaded.
    connect(&Textures::instance(), &Textures::changed, this, &StyleThumb::repaint);
}

void StyleThumb::setConfig(const EyeConfig& config)
{
    if (config == m_config)
        return;
    m_config = config;
    repaint();
}

// Hides QWidget::repaint(), which would paint at once. update() may merge several requests into
// one paint, so the counter can run ahead of the paints done.
void StyleThumb::repaint()
{
    ++m_repaintsAsked;
    update();
}

double StyleThumb::fittedFactor(const EyeConfig& config)
{
    // A spacing that is not finite falls back to 1.25, which gives 0.94 / 4.5 = 0.209. The cap of
    // 0.34 takes over only when the spacing is below about 0.38.
    const double spacing = std::isfinite(config.widgetEyeSpacing) ? config.widgetEyeSpacing : 1.25;
    return std::min(largestFace, spread / ((spacing + 1) * 2));
}

void StyleThumb::paintFace(QPainter& painter, QSizeF size, const EyeConfig& config)
{
    EyeDrive drive;
    // Both closing channels are set outright, so the open eyes do not depend on what a fresh
    // EyeDrive holds.
    drive.pose.set(Channel::eyeCloseLeft, 0.0);
    drive.pose.set(Channel::eyeCloseRight, 0.0);
    const EyeSceneParams params { .config = config,
        .drive = drive,
        .gazeLeft = gaze,
        .gazeRight = gaze,
        .scale = fittedFactor(config),
        .surface = EyeSurface::widget,
        .paintBackground = true,
        .showWish = true };
    Canvas canvas(painter);
    EyeScene::paint(canvas, size, params);
}

void StyleThumb::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintFace(painter, QSizeF(size()), m_config);
}

std::optional<EyeStyle> PetFace::drawableStyle(const std::string& styleId)
{
    for (int i = 0; i < eyeStyleCount; ++i) {
        const auto style = static_cast<EyeStyle>(i);
        // The function needs its namespace here, because the parameter of the same name hides it.
        if (style != EyeStyle::custom && pemmo::styleId(style) == styleId)
            return style;
    }
    return std::nullopt;
}

PetFace::PetFace(const std::string& styleId, int size, QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(size, size);
    if (const std::optional<EyeStyle> style = drawableStyle(styleId)) {
        m_thumb = new StyleThumb(EyeConfig {}.withStyle(*style), this);
        m_thumb->setGeometry(rect());
        // Mouse events pass through the child, so a click on the face reaches this widget or its
        // parent.
        m_thumb->setAttribute(Qt::WA_TransparentForMouseEvents);
        return;
    }
    const std::string_view emoji = chatter::styleEmoji(styleId);
    m_emoji = qtext(emoji);
}

void PetFace::paintEvent(QPaintEvent*)
{
    // Empty when the child thumbnail does the drawing.
    if (m_emoji.isEmpty())
        return;
    QPainter painter(this);
    QFont font = painter.font();
    // A font's pixel size must be above 0, and a widget 1 pixel wide would round down to 0.
    font.setPixelSize(std::max(1, static_cast<int>(emojiShare * width())));
    painter.setFont(font);
    painter.drawText(rect(), Qt::AlignCenter, m_emoji);
}

}
