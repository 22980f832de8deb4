/*
 * Shows a GIF held in memory, or a spinner or a line of text in its place. What is painted follows
 * from three things: whether there is a movie, the busy flag and the problem text. Each setter
 * changes one of them, lets tick start or stop the timer to match, and asks for a repaint. The
 * movie reads the stored bytes through the buffer, so both must stay unchanged while it exists.
 */
#include "pet/panels/gif_preview.h"

#include "pet/ui/spinner.h"

#include <QMovie>
#include <QPainter>
#include <QPainterPath>

namespace pemmo {

namespace {

constexpr int spinnerTickMs = 33;
constexpr double veilOpacity = 0.4;
constexpr int spinnerSide = 40;
const QColor emptyColour(0x26, 0x2c, 0x38);
const QColor spinnerColour(0x8a, 0xb4, 0xf8);

}

GifPreview::GifPreview(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(side, side);
    m_ticker.setInterval(spinnerTickMs);
    connect(&m_ticker, &QTimer::timeout, this, &GifPreview::tick);
    m_clock.start();
    // The spinner turns from the start, as there is neither a GIF nor a problem yet.
    m_ticker.start();
}

GifPreview::~GifPreview()
{
    if (m_movie)
        m_movie->stop();
}

void GifPreview::setGif(const std::optional<QByteArray>& gif)
{
    if (m_movie) {
        m_movie->stop();
        m_movie.reset();
    }
    // Closed after the movie reading from it has gone and before its bytes are replaced; QBuffer
    // also refuses setBuffer while it is open.
    m_buffer.close();
    m_bytes = gif.value_or(QByteArray());
    if (gif) {
        m_buffer.setBuffer(&m_bytes);
        m_buffer.open(QIODevice::ReadOnly);
        m_movie = std::make_unique<QMovie>(&m_buffer, "gif");
        m_movie->setCacheMode(QMovie::CacheAll);
        connect(m_movie.get(), &QMovie::frameChanged, this, qOverload<>(&QWidget::update));
        m_movie->start();
    }
    tick();
    update();
}

void GifPreview::setBusy(bool busy)
{
    m_busy = busy;
    tick();
    update();
}

void GifPreview::setProblem(const QString& text)
{
    // The text stays until it is set to empty; setGif does not clear it.
    m_problem = text;
    tick();
    update();
}

bool GifPreview::isSpinning() const
{
    return m_busy || (!m_movie && m_problem.isEmpty());
}

int GifPreview::frameCount() const
{
    return m_movie ? m_movie->frameCount() : 0;
}

void GifPreview::tick()
{
    if (isSpinning()) {
        if (!m_ticker.isActive())
            m_ticker.start();
        update();
    } else {
        m_ticker.stop();
    }
}

void GifPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath corners;
    corners.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.setClipPath(corners);
    painter.fillRect(rect(), emptyColour);
    if (m_movie)
        painter.drawPixmap(rect(), m_movie->currentPixmap());
    const QRectF middle(QPointF(side / 2.0 - spinnerSide / 2.0, side / 2.0 - spinnerSide / 2.0), QSizeF(spinnerSide, spinnerSide));
    // Busy wins over a problem: a GIF gets a veil of alpha 102 (255 * 0.4) and a spinner, and
    // without a GIF the last branch draws the spinner alone. When not busy, a problem is written
    // over the GIF if there is one.
    if (m_busy && m_movie) {
        painter.fillRect(rect(), QColor(0, 0, 0, static_cast<int>(255 * veilOpacity)));
        Spinner::paint(painter, middle, m_clock.elapsed(), spinnerColour);
    } else if (!m_problem.isEmpty() && !m_busy) {
        painter.setPen(QColor(0xe8, 0xea, 0xf0));
        painter.drawText(rect().adjusted(18, 18, -18, -18), Qt::AlignCenter | Qt::TextWordWrap, m_problem);
    } else if (isSpinning()) {
        Spinner::paint(painter, middle, m_clock.elapsed(), spinnerColour);
    }
}

}
