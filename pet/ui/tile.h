#pragma once

#include <QAbstractButton>
#include <QPixmap>

#include <optional>

namespace pemmo {

// A square choice of a panel: a big glyph with a short caption under it, dimmed when it
// is not on offer and ringed when it is the one in use.
class Tile : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int side = 72;

    Tile(QString glyph, QString caption, QWidget* parent = nullptr);

    void setDim(double opacity);
    void setMarked(bool marked);
    // The glyph's share of the tile, 0..1.
    void setGlyphShare(double share);
    // The height of the band the glyph is centred in, above the caption, pixels; none (the
    // default) makes it 0.7 of the tile's width. A row of tiles of several widths sets one
    // for all, so that their glyphs and captions line up.
    void setGlyphBand(std::optional<double> height);
    void setCaptionPixels(int pixels);

    [[nodiscard]] const QString& glyph() const { return m_glyph; }
    [[nodiscard]] const QString& caption() const { return m_caption; }
    [[nodiscard]] double dim() const { return m_opacity; }
    [[nodiscard]] bool isMarked() const { return m_marked; }
    // The lines the caption wraps into at the tile's width, a word too long for a line
    // counting as a line more.
    [[nodiscard]] int captionLines() const { return captionLinesAt(width()); }
    // The narrowest the tile can be with its caption on at most `lines` lines.
    [[nodiscard]] int widthForCaption(int lines) const;

    QSize sizeHint() const override { return { side, side + 14 }; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void redraw();
    QPixmap drawn(qreal ratio) const;
    [[nodiscard]] QFont captionFont() const;
    [[nodiscard]] int captionLinesAt(int tileWidth) const;

    QString m_glyph;
    QString m_caption;
    double m_opacity = 1.0;
    double m_glyphShare = 0.42;
    std::optional<double> m_glyphBand;
    int m_captionPixels = 11;
    bool m_marked = false;
    // The tile as last drawn, until its size, state or font change.
    QPixmap m_picture;
};

}
