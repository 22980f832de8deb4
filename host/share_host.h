#pragma once

#include "host/share_clipboard.h"

#include <QObject>
#include <QString>

namespace pemmo {

class BinaryMessenger;
class ChildEngine;

// The share window: the GIF engine (`pemmo --engine gifMain`) in a child process of its
// own, one at a time. Opening it again brings the open one to the front, or opens a new
// one once the window before has gone, whether or not its engine has ended. What the window
// shares, this process puts on the clipboard, so it stays there after the window is gone;
// of "pet/native" it answers the program's version.
class ShareHost : public QObject {
    Q_OBJECT
public:
    // An empty program means this program itself; an empty clip folder, the share
    // window's own (GifCache::defaultFolder()).
    explicit ShareHost(QString program = {}, QString clipFolder = {}, QObject* parent = nullptr);
    ~ShareHost() override;

    void open();
    // Asks the open window to close.
    void close();

    [[nodiscard]] bool isOpen() const { return m_engine != nullptr; }
    // Process id of the open window's engine, 0 when none.
    [[nodiscard]] qint64 processId() const;
    // The open window's end of its channels; null when none is open.
    [[nodiscard]] BinaryMessenger* messenger() const;

signals:
    // The share window went: its engine is ending or has ended.
    void closed();

private:
    QString m_program;
    ShareClipboard m_clipboard;
    // Owned as a Qt child until its process has ended.
    ChildEngine* m_engine = nullptr;
};

}
