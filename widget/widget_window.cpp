/*
 * Builds a small fixed-size window, all of it in the constructor: a cropped and scaled picture, if
 * there is one, centred above a single button. After that only signals drive it: a click runs the
 * callback passed in, and key shortcuts close the window.
 */
#include "widget/widget_window.h"

#include "toolkit/inked_bounds.h"

#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace pemmo {

namespace {

// Sizes in points, after a small desktop widget.
constexpr int pictureMaxHeight = 74;
constexpr int spacing = 8;
constexpr int margin = 12;
constexpr int sideLength = 158;
constexpr int buttonFontSize = 12;
constexpr int iconSize = 16;

// The button's mark: a pair of eyes looking aside.
QIcon eyesIcon()
{
    // Drawn at 32 by 32, twice the icon's shown size, so the coordinates below are in that doubled
    // space: 9 and 23 lie 7 either side of the middle.
    QPixmap pixmap(iconSize * 2, iconSize * 2);
    // A new pixmap's contents are undefined until filled.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const double x : { 9.0, 23.0 }) {
        painter.setPen(QPen(Qt::black, 1.5));
        painter.setBrush(Qt::white);
        painter.drawEllipse(QPointF(x, 16), 6.5, 9);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        painter.drawEllipse(QPointF(x + 2, 17), 3, 4);
    }
    return QIcon(pixmap);
}

}

QImage WidgetWindow::fitted(const QImage& picture, int maxHeight)
{
    if (picture.isNull() || maxHeight <= 0)
        return {};
    const std::optional<QRect> inked = inkedBounds(picture);
    if (!inked)
        return {};
    // Cropping comes first so that transparent borders don't use up the height allowed.
    const QImage cropped = picture.copy(*inked);
    // Enlarges at most four times: with a limit of 74, a 10-pixel crop becomes 40 high, a 30-pixel
    // one 74.
    return cropped.scaledToHeight(std::min(maxHeight, cropped.height() * 4), Qt::SmoothTransformation);
}

WidgetWindow::WidgetWindow(const QImage& picture, std::function<void()> toggle, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , m_toggle(std::move(toggle))
{
    setWindowTitle(QStringLiteral("Pemmo"));
    setFixedSize(sideLength, sideLength);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(spacing);
    layout->addStretch();
    if (const QImage shown = fitted(picture, pictureMaxHeight); !shown.isNull()) {
        auto* image = new QLabel(this);
        image->setPixmap(QPixmap::fromImage(shown));
        image->setAlignment(Qt::AlignCenter);
        layout->addWidget(image, 0, Qt::AlignHCenter);
    }
    // Owned by the window as its parent, so the raw pointer needs no delete.
    m_button = new QPushButton(eyesIcon(), QStringLiteral("Show / Hide"), this);
    QFont font = m_button->font();
    font.setPointSize(buttonFontSize);
    font.setWeight(QFont::DemiBold);
    m_button->setFont(font);
    m_button->setIconSize(QSize(iconSize, iconSize));
    m_button->setDefault(true);
    layout->addWidget(m_button, 0, Qt::AlignHCenter);
    layout->addStretch();
    connect(m_button, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function would throw.
        if (m_toggle)
            m_toggle();
    });
    // Beside the frame's own close button, the keys that close a small window elsewhere.
    for (const QKeySequence& keys : { QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::CTRL | Qt::Key_Q) }) {
        auto* shortcut = new QShortcut(keys, this);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }
}

}
