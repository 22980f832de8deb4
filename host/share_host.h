#pragma once

#include <QObject>
#include <QString>

namespace pemmo {

class ChildEngine;

// The share window: the GIF engine (`pemmo --engine gifMain`) in a child process of its
// own, one at a time. Opening it again brings the open one to the front.
class ShareHost : public QObject {
    Q_OBJECT
public:
    // An empty program means this program itself.
    explicit ShareHost(QString program = {}, QObject* parent = nullptr);
    ~ShareHost() override;

    void open();
    // Asks the open window to close.
    void close();

    [[nodiscard]] bool isOpen() const { return m_engine != nullptr; }
    // Process id of the open window's engine, 0 when none.
    [[nodiscard]] qint64 processId() const;

signals:
    // The share window's process ended.
    void closed();

private:
    QString m_program;
    // Owned as a Qt child until its process has ended.
    ChildEngine* m_engine = nullptr;
};

}
