#pragma once

#include "pet/style/body_outline.h"
#include "toolkit/argb.h"
#include "toolkit/paint.h"

#include <QPainterPath>
#include <QPointF>

#include <array>
#include <optional>

namespace pemmo {

class Canvas;

// Cartoon motion traces of the fast-moving desk pet: speed lines that start at the back
// edge of the body and follow the path it took, and fading after-images along its recent
// positions. After a sharp turn the old traces keep their direction and fade out quickly
// while new ones start along the new path. Positions are desktop points, y down.
class Streaks {
public:
    static constexpr int maxSamples = 96;
    static constexpr double lineSpeed = 3000.0 / 13; // speed lines from here
    static constexpr double trailSpeed = 4500.0 / 13; // after-images from here
    static constexpr double turnFade = 0.16; // seconds the traces of a sharp turn fade over

    // Once a frame, after the motion response: dt in seconds, the centre, the body radius
    // and the velocity in points per second. A frame with a bad number is ignored.
    void advance(double dt, double x, double y, double radius, double vx, double vy);
    // Draws the traces in window points; `origin` is the stage screen's top-left.
    void paint(Canvas& canvas, QPointF origin);

    void setShape(BodyShape shape) { m_shape = shape; }
    void setColor(Argb color) { m_color = color; }

    struct Sample {
        double x = 0.0;
        double y = 0.0;
        double time = 0.0;
    };

    [[nodiscard]] double clock() const { return m_clock; }
    [[nodiscard]] int sampleCount() const { return m_sampleCount; }
    [[nodiscard]] const Sample& sample(int i) const { return m_samples[i]; }
    [[nodiscard]] QPointF smoothed() const { return { m_sx, m_sy }; }
    [[nodiscard]] double turnAt() const { return m_turnAt; }
    [[nodiscard]] double turnSpeed() const { return m_turnSpeed; }
    [[nodiscard]] QPointF turnDirection() const { return { m_turnDx, m_turnDy }; }
    // The centre `ago` seconds before now; none when no sample is that old.
    [[nodiscard]] std::optional<QPointF> at(double ago) const;
    // The back path measured since a clock time, and points and directions along it.
    void measureBack(double since);
    [[nodiscard]] int backCount() const { return m_backCount; }
    [[nodiscard]] std::optional<QPointF> back(double s) const;
    [[nodiscard]] std::optional<QPointF> backAt(double s, double h) const;

    // What the last paint drew: after-images and speed lines (both sets together).
    [[nodiscard]] int ghostsDrawn() const { return m_ghostsDrawn; }
    [[nodiscard]] int linesDrawn() const { return m_linesDrawn; }

private:
    void trail(Canvas& canvas, double speed, double fade);
    void lines(Canvas& canvas, double speed, double dx, double dy, double fade, bool curved);
    // The body's radius in points towards a direction given as an angle from straight up, clockwise.
    double bodyRadius(double angleFromUp) const;

    double m_x = 0.0;
    double m_y = 0.0;
    double m_radius = 1.0;
    double m_vx = 0.0;
    double m_vy = 0.0;
    BodyShape m_shape = BodyShape::circle;
    Argb m_color = 0xFFFFFFFF;
    double m_clock = 0.0;
    std::array<Sample, maxSamples> m_samples {};
    int m_sampleCount = 0;
    double m_sx = 0.0;
    double m_sy = 0.0;
    double m_turnDx = 0.0;
    double m_turnDy = 0.0;
    double m_turnAt = -1.0;
    double m_turnSpeed = 0.0;
    double m_lastSpeed = 0.0;
    double m_lastVx = 0.0;
    double m_lastVy = 0.0;
    Paint m_pen;
    std::array<double, maxSamples + 1> m_backX {};
    std::array<double, maxSamples + 1> m_backY {};
    std::array<double, maxSamples + 1> m_backDist {};
    int m_backCount = 0;
    QPainterPath m_path;
    int m_ghostsDrawn = 0;
    int m_linesDrawn = 0;
};

}
