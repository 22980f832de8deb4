#pragma once

#include <QObject>
#include <QTimer>

class QScreen;

namespace pemmo {

// Notices screens being added or removed and a screen's size or panels changing; a
// burst of changes (a new screen reports several) comes out as one changed().
class ScreenWatch : public QObject {
    Q_OBJECT
public:
    explicit ScreenWatch(QObject* parent = nullptr);

signals:
    void changed();

private:
    void watch(QScreen* screen);

    QTimer m_settle;
};

}
