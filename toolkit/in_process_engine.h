#pragma once

#include "toolkit/engine.h"
#include "toolkit/linked_messengers.h"

#include <QObject>

namespace pemmo {

// An engine inside the host's own process (the desk engine), linked to the host in memory.
class InProcessEngine final : public QObject {
    Q_OBJECT
public:
    explicit InProcessEngine(EntryPoint entryPoint, std::vector<std::string> arguments = {}, QObject* parent = nullptr);
    ~InProcessEngine() override;

    // Runs the entry point once. The root view stays owned here until a widget parent
    // takes it in (embedding); keep this engine alive as long as the view is.
    [[nodiscard]] Result<QWidget*> start(const EntryPoints& entryPoints);

    // Null before start, and after the view's parent deleted it.
    QWidget* rootView() const { return m_rootView.get(); }
    // The host's end of the link; the engine's channels answer here.
    BinaryMessenger& hostMessenger() { return m_link.host(); }

private:
    LinkedMessengers m_link;
    Engine m_engine;
    std::unique_ptr<QWidget> m_rootView;
};

}
