#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <optional>

class QMovie;

namespace pemmo {

// The share sheet's 200 x 200 preview with rounded corners: the animated GIF filling it,
// a spinner while there is none, a veil with a spinner over it while the next is made,
// and a short line when making failed.
class GifPreview : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 200;
    static constexpr double cornerRadius = 20.0;

    explicit GifPreview(QWidget* parent = nullptr);
    ~GifPreview() override;

    // The GIF to show, or none.
    void setGif(const std::optional<QByteArray>& gif);
    void setBusy(bool busy);
    // A line shown instead of the spinner; empty for none.
    void setProblem(const QString& text);

    [[nodiscard]] bool isSpinning() const;
    [[nodiscard]] const QString& problem() const { return m_problem; }
    [[nodiscard]] int frameCount() const;

    QSize sizeHint() const override { return { side, side }; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void tick();

    QByteArray m_bytes;
    QBuffer m_buffer;
    std::unique_ptr<QMovie> m_movie;
    bool m_busy = false;
    QString m_problem;
    QTimer m_ticker;
    QElapsedTimer m_clock;
};

}
