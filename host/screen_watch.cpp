/*
 * Turns a burst of screen changes into one changed() signal: each source restarts the same
 * single-shot timer, which fires once no change has come for its whole interval.
 */
#include "host/screen_watch.h"

#include <QGuiApplication>
#include <QScreen>

namespace pemmo {

namespace {

// Long enough for the window manager to report the new work area after a change.
constexpr int settleMs = 150;

}

ScreenWatch::ScreenWatch(QObject* parent)
    : QObject(parent)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    connect(&m_settle, &QTimer::timeout, this, &ScreenWatch::changed);
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, [this](QScreen* screen) {
        watch(screen);
        m_settle.start();
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, [this] { m_settle.start(); });
    connect(qApp, &QGuiApplication::primaryScreenChanged, this, [this] { m_settle.start(); });
}

void ScreenWatch::watch(QScreen* screen)
{
    // Starting a running timer begins its wait anew: changes at 0 and 100 ms give one changed() at
    // about 250 ms.
    connect(screen, &QScreen::geometryChanged, &m_settle, qOverload<>(&QTimer::start));
    connect(screen, &QScreen::availableGeometryChanged, &m_settle, qOverload<>(&QTimer::start));
}

}
