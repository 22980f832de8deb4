#pragma once

#include "pet/rig/textures.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace pemmo::bench {

// Runs the event loop until every picture asked for has arrived, for at most `timeoutMs`;
// true when all did.
inline bool picturesArrived(int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (Textures::instance().loadsInFlight() > 0 && waited.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return Textures::instance().loadsInFlight() == 0;
}

}
