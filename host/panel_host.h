#pragma once

#include "pet/host_link/host_messages.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace pemmo {

class BinaryMessenger;
class ChildEngine;
class MethodChannel;

// The panel window: a panel engine (the pet's room or the treasure hunt) in a child
// process of its own, one at a time. Whatever the panel says on "pet/panel" is
// answered null at once and passed to the desk.
class PanelHost : public QObject {
    Q_OBJECT
public:
    using ToDesk = std::function<void(const PanelMessage& message)>;

    // An empty program means this program itself.
    explicit PanelHost(ToDesk toDesk, QString program = {}, QObject* parent = nullptr);
    ~PanelHost() override;

    // Brings the panel front when it already shows that screen; otherwise closes the
    // open one and starts a new engine with the arguments [screen, age]. A panel whose
    // window went is no longer open, though its engine may still be ending.
    void open(PanelScreen screen, std::int64_t age);
    // Asks the open panel to close.
    void close();

    // The screen of the open panel; none when no panel is open.
    std::optional<PanelScreen> openScreen() const;
    // Process id of the open panel's engine, 0 when none.
    qint64 processId() const;
    // The open panel's end of its channels; null when none is open.
    BinaryMessenger* messenger() const;

    // The window's title for a screen.
    static QString titleOf(PanelScreen screen);

signals:
    // The open panel went (its window was closed): its engine is ending or has ended.
    void closed();

private:
    struct Panel;

    void ended(ChildEngine* engine);

    ToDesk m_toDesk;
    QString m_program;
    std::unique_ptr<Panel> m_panel;
};

}
