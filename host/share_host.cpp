#include "host/share_host.h"

#include "host/native_handlers.h"
#include "pet/app/engine_cloud.h"
#include "pet/host_link/host_protocol.h"
#include "pet/panels/gif_cache.h"
#include "toolkit/child_engine.h"
#include "toolkit/method_channel.h"

namespace pemmo {

ShareHost::ShareHost(QString program, QString clipFolder, QObject* parent)
    : QObject(parent)
    , m_program(std::move(program))
    , m_clipboard(clipFolder.isEmpty() ? GifCache::defaultFolder() : std::move(clipFolder))
{
}

// The engines go with this host, as its Qt children, so no call reaches a gone clipboard.
ShareHost::~ShareHost() = default;

qint64 ShareHost::processId() const
{
    return m_engine ? m_engine->processId() : 0;
}

BinaryMessenger* ShareHost::messenger() const
{
    return m_engine ? &m_engine->messenger() : nullptr;
}

void ShareHost::open()
{
    if (m_engine) {
        m_engine->raise();
        return;
    }
    auto* engine = new ChildEngine(EntryPoint::gifMain, {}, m_program, this);
    MethodChannel(hostChannel::clipboard, engine->messenger())
        .setMethodCallHandler([this](const MethodCall& call, const MethodResponder& responder) {
            m_clipboard.answer(call, responder);
        });
    // The window names its clips by the program's version, which only the host tells.
    MethodChannel(hostChannel::native, engine->messenger())
        .setMethodCallHandler([](const MethodCall& call, const MethodResponder& responder) {
            if (call.method == nativeCall::appVersion)
                responder.success(NativeHandlers::appVersion());
            else
                responder.notImplemented();
        });
    // Invitations reach the cloud with the desk's sign-in.
    EngineCloud::lendTo(engine->messenger());
    connect(engine, &ChildEngine::windowGone, this, [this, engine] {
        if (m_engine != engine)
            return;
        m_engine = nullptr;
        emit closed();
    });
    connect(engine, &ChildEngine::finished, engine, &QObject::deleteLater);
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
