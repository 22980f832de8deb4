#pragma once

#include "toolkit/clock.h"
#include "toolkit/kept_pictures.h"

#include <QImage>

#include <cstdint>
#include <span>

namespace pemmo::bench {

// A clock the benchmark moves by whole frames.
class FrameClock final : public Clock {
public:
    std::int64_t nowMs() const override { return 1'700'000'000'000 + m_us / 1000; }
    std::int64_t monotonicMs() const override { return m_us / 1000; }
    std::int64_t monotonicUs() const override { return m_us; }
    void advance(std::int64_t us) { m_us += us; }

private:
    std::int64_t m_us = 0;
};

// Kept pictures that keep nothing: the X server's part of a composed frame. It counts the
// bytes it was sent.
class NoPictures final : public KeptPictures {
public:
    Id keep(const QImage& image) override
    {
        m_sent += std::int64_t { image.width() } * image.height() * 4;
        return ++m_next;
    }
    Id keepPage(QSize) override { return ++m_next; }
    void put(Id, const QImage& image, QPoint) override { m_sent += std::int64_t { image.width() } * image.height() * 4; }
    void clear(Id, const QRect&) override { }
    Id keepTurned(Id, const QTransform&, QSize) override { return ++m_next; }
    void drop(Id) override { }
    void compose(const QRect&, std::span<const Laid>) override { }
    [[nodiscard]] std::int64_t sent() const { return m_sent; }

private:
    Id m_next = none;
    std::int64_t m_sent = 0;
};

}
