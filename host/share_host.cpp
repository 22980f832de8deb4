#include "host/share_host.h"

#include "toolkit/child_engine.h"

namespace pemmo {

ShareHost::ShareHost(QString program, QObject* parent)
    : QObject(parent)
    , m_program(std::move(program))
{
}

ShareHost::~ShareHost() = default;

qint64 ShareHost::processId() const
{
    return m_engine ? m_engine->processId() : 0;
}

void ShareHost::open()
{
    if (m_engine) {
        m_engine->raise();
        return;
    }
    auto* engine = new ChildEngine(EntryPoint::gifMain, {}, m_program, this);
    connect(engine, &ChildEngine::finished, this, [this, engine] {
        engine->deleteLater();
        if (m_engine != engine)
            return;
        m_engine = nullptr;
        emit closed();
    });
    if (!engine->start()) {
        qWarning("Host: the share window did not start");
        engine->deleteLater();
        return;
    }
    m_engine = engine;
}

void ShareHost::close()
{
    if (!m_engine)
        return;
    ChildEngine* engine = m_engine;
    m_engine = nullptr;
    // The engine lives on until its process has ended.
    engine->close();
}

}
