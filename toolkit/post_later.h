#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <functional>
#include <utility>

namespace pemmo {

// Runs the work on the next turn of the event loop, so an asynchronous answer
// never arrives inside the caller's own call.
inline void postLater(std::function<void()> work)
{
    if (!work)
        return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) {
        work();
        return;
    }
    QMetaObject::invokeMethod(app, std::move(work), Qt::QueuedConnection);
}

}
