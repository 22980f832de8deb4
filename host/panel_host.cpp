/*
 * Runs at most one panel in a child process and relays what it says to the desk. open() replaces
 * the current panel, wires the relay and the engine's signals, and records the panel only after a
 * successful start. close() and ended() both drop that record, while the engine object lives on
 * until its finished signal deletes it.
 */
#include "host/panel_host.h"

#include "pet/app/engine_cloud.h"
#include "toolkit/child_engine.h"
#include "toolkit/method_channel.h"

namespace pemmo {

struct PanelHost::Panel {
    PanelScreen screen;
    // Owned by the host as a Qt child until its process has ended.
    ChildEngine* engine = nullptr;
    std::unique_ptr<MethodChannel> relay;
};

PanelHost::PanelHost(ToDesk toDesk, QString program, QObject* parent)
    : QObject(parent)
    , m_toDesk(std::move(toDesk))
    , m_program(std::move(program))
{
}

PanelHost::~PanelHost()
{
    // The relay goes with m_panel, before the QObject base deletes the engine; its handler
    // captures this host and must not run during that.
    if (m_panel)
        m_panel->relay->setMethodCallHandler({});
}

QString PanelHost::titleOf(PanelScreen screen)
{
    switch (screen) {
    case PanelScreen::room:
        return QStringLiteral("Room");
    case PanelScreen::hunt:
        return QStringLiteral("Treasure Hunt");
    }
    return QStringLiteral("Room");
}

std::optional<PanelScreen> PanelHost::openScreen() const
{
    if (!m_panel)
        return std::nullopt;
    return m_panel->screen;
}

qint64 PanelHost::processId() const
{
    return m_panel ? m_panel->engine->processId() : 0;
}

BinaryMessenger* PanelHost::messenger() const
{
    return m_panel ? &m_panel->engine->messenger() : nullptr;
}

void PanelHost::open(PanelScreen screen, std::int64_t age)
{
    if (m_panel && m_panel->screen == screen) {
        m_panel->engine->raise();
        return;
    }
    // From here the old panel is no longer open, even if the new one then fails to start.
    close();

    auto* engine = new ChildEngine(EntryPoint::panelMain,
        { std::string(panelScreenName(screen)), std::to_string(age) }, m_program, this);
    auto relay = std::make_unique<MethodChannel>(hostChannel::panel, engine->messenger());
    relay->setMethodCallHandler([this](const MethodCall& call, const MethodResponder& responder) {
        responder.success();
        if (m_toDesk)
            m_toDesk(PanelMessage { call.method, call.arguments.isNull() ? Value(ValueMap {}) : call.arguments });
    });
    // The hunt reaches the cloud with the desk's sign-in.
    EngineCloud::lendTo(engine->messenger());
    // The engine is captured so that ended() can tell a late signal from a replaced panel from one
    // sent by the open panel.
    connect(engine, &ChildEngine::windowGone, this, [this, engine] { ended(engine); });
    connect(engine, &ChildEngine::finished, engine, &QObject::deleteLater);
    if (!engine->start()) {
        qWarning("Host: the %s panel did not start", panelScreenName(screen).data());
        relay->setMethodCallHandler({});
        engine->deleteLater();
        return;
    }
    m_panel = std::make_unique<Panel>(Panel { screen, engine, std::move(relay) });
}

void PanelHost::close()
{
    if (!m_panel)
        return;
    // Taken out first, so a windowGone from the closing engine finds no match in ended(): closed()
    // is not emitted for a panel the host itself closes.
    std::unique_ptr<Panel> panel = std::move(m_panel);
    panel->relay->setMethodCallHandler({});
    // The engine lives on until its process has ended.
    panel->engine->close();
}

void PanelHost::ended(ChildEngine* engine)
{
    if (!m_panel || m_panel->engine != engine)
        return;
    m_panel.reset();
    emit closed();
}

}
