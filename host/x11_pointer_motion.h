#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <memory>

struct xcb_connection_t;

namespace pemmo {

// Tells when the pointer moves anywhere on the X display, from the input extension's raw
// motion events (sent by the devices themselves, whichever window the pointer is over), so
// the cursor is read only while it moves. It has a connection of its own, read only while
// nobody looks at the motion: while the cursor moves, its reader asks `takeMotion` at its
// own pace and the events wait in between, so a fast mouse wakes the program no more often.
// A pointer warped by a program is not a device's motion and is not told.
class X11PointerMotion : public QObject {
    Q_OBJECT
public:
    // Null without an X display or without the input extension 2.
    [[nodiscard]] static std::unique_ptr<X11PointerMotion> open(QObject* parent = nullptr);
    ~X11PointerMotion() override;

    // Whether the pointer moved since `moved` or the last call. When it did not, the
    // next motion is told through `moved` again.
    [[nodiscard]] bool takeMotion();

signals:
    // The pointer moved after a rest; `takeMotion` tells whether it goes on moving.
    void moved();

private:
    explicit X11PointerMotion(xcb_connection_t* connection, QObject* parent);
    // Reads what the server sent; true when it holds a motion.
    bool readMotion();
    void onReadable();

    xcb_connection_t* m_connection;
    QSocketNotifier m_readable;
};

}
