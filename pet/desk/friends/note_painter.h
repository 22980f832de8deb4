#pragma once

#include "pet/host_link/host_protocol.h"

#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>

namespace pemmo {

class Canvas;
class TextImages;

// A one-line card over the pet (or over a visiting friend) saying what a friend sent,
// how a game ended or how the hot potato fares.
struct NoteCard {
    static constexpr std::int64_t showsMs = 9000;

    std::string text;
    std::int64_t untilMs = 0;
    // Shown over the visiting friend while one is there.
    bool overFriend = false;

    bool operator==(const NoteCard&) const = default;
};

// A friend's note flying from the friend to the pet as a line of emoji.
struct FriendSay {
    static constexpr std::int64_t fliesMs = 1400;

    std::string text;
    DeskPoint from; // desk points
    std::int64_t startMs = 0;

    bool operator==(const FriendSay&) const = default;
};

// One moment of a flying note: its centre and glyph size in the painter's points, its
// pop and hop scale, its opacity and how far it has burst (0..1).
struct NoteFlight {
    QPointF centre;
    double size = 0;
    double scale = 1;
    double opacity = 1;
    double burst = 0;

    bool operator==(const NoteFlight&) const = default;
};

// Paints the flying note and the note card. Positions are in the painter's points (the
// stage's); the card's picture is drawn once per text and size and then only placed.
class NotePainter {
public:
    // The flying note `sinceMs` after it started, toward `target`; none before its start
    // and from 1400 ms on. `from`, `target` and the result share one frame of points.
    [[nodiscard]] static std::optional<NoteFlight> flight(QPointF from, QPointF target, std::int64_t sinceMs, double petSize);
    // Where a flying note lands: beside the pet's centre, toward the side it came from,
    // and up by 0.6 of the pet's upper reach.
    [[nodiscard]] static QPointF landing(QPointF petCentre, double upReach, double fromX);
    // The card's box for a text of this width, anchored at the top of what it stands over.
    [[nodiscard]] static QRectF cardBox(double textWidth, QPointF anchor, double petSize, double viewWidth);
    // The widest box a card at that anchor may take, for the repaint area.
    [[nodiscard]] static QRectF cardArea(QPointF anchor, double petSize, double viewWidth);
    // The card's font size.
    [[nodiscard]] static double fontSize(double petSize);

    void paintFlight(Canvas& canvas, TextImages& glyphs, const std::string& text, const NoteFlight& flight);
    void paintCard(Canvas& canvas, const std::string& text, QPointF anchor, double petSize, double viewWidth);

private:
    // Lays out and draws the card for this text, size and room unless it is the one kept.
    void fitCard(const std::string& text, double petSize, double maxTextWidth, double pixelScale);

    std::string m_text;
    double m_petSize = 0;
    double m_maxTextWidth = 0;
    double m_pixelScale = 0;
    double m_textWidth = 0;
    QImage m_card;
};

}
