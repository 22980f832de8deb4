#include "host/senses/eds_calendar.h"

#include "host/senses/ical_reading.h"

// GLib's headers use the word Qt takes for its signals.
#pragma push_macro("signals")
#undef signals
#include <libecal/libecal.h>
#include <libedataserver/libedataserver.h>
#pragma pop_macro("signals")

#include <QDateTime>
#include <QtGlobal>
#include <map>
#include <string>

namespace pemmo {

namespace {

// A server that could not be reached is tried again after this long, not at every question.
constexpr std::int64_t retryMs = 5 * 60 * 1000;
// An online calendar is read from the server's own copy after a second at most, not
// waited for until it has reached its service.
constexpr guint32 connectWaitSeconds = 1;

// Occurrences taken per question, as from the calendar files.
constexpr std::size_t mostInstances = 20'000;

struct Instances {
    std::vector<CalendarEvent>* events = nullptr;
    const QStringList* ownAddresses = nullptr;
};

gboolean onInstance(ICalComponent* component, ICalTime* start, ICalTime*, gpointer data, GCancellable*, GError**)
{
    const auto* instances = static_cast<Instances*>(data);
    auto* native = static_cast<icalcomponent*>(i_cal_object_get_native(I_CAL_OBJECT(component)));
    const auto* startTime = static_cast<const icaltimetype*>(i_cal_object_get_native(I_CAL_OBJECT(start)));
    if (!native || !startTime)
        return TRUE;
    CalendarEvent event = icalReading::describe(native, *instances->ownAddresses);
    event.allDay = startTime->is_date;
    event.startMs = icalReading::msOf(*startTime);
    instances->events->push_back(event);
    // The server makes every occurrence of the span: a calendar of endless repeats stops here.
    return instances->events->size() < mostInstances ? TRUE : FALSE;
}

}

struct EdsCalendar::Server {
    ESourceRegistry* registry = nullptr;
    std::map<std::string, ECalClient*> clients;
    std::optional<std::int64_t> triedAtMs;

    ~Server()
    {
        for (const auto& [uid, client] : clients)
            g_object_unref(client);
        if (registry)
            g_object_unref(registry);
    }

    bool connect()
    {
        if (registry)
            return true;
        const std::int64_t nowMs = QDateTime::currentMSecsSinceEpoch();
        if (triedAtMs && nowMs - *triedAtMs < retryMs)
            return false;
        triedAtMs = nowMs;
        GError* error = nullptr;
        registry = e_source_registry_new_sync(nullptr, &error);
        if (!registry) {
            qInfo("Calendar: no Evolution Data Server on the session bus (%s)", error ? error->message : "no reason given");
            g_clear_error(&error);
            return false;
        }
        return true;
    }

    // The calendar of a source, opened once; null when it cannot be opened now.
    ECalClient* clientOf(ESource* source)
    {
        const std::string uid = e_source_get_uid(source);
        if (const auto found = clients.find(uid); found != clients.end())
            return found->second;
        GError* error = nullptr;
        EClient* client = e_cal_client_connect_sync(source, E_CAL_CLIENT_SOURCE_TYPE_EVENTS, connectWaitSeconds, nullptr, &error);
        g_clear_error(&error);
        if (!client)
            return nullptr;
        // Times without a zone are the user's local times, as in the files the user names.
        if (ICalTimezone* local = e_cal_util_get_system_timezone())
            e_cal_client_set_default_timezone(E_CAL_CLIENT(client), local);
        return clients[uid] = E_CAL_CLIENT(client);
    }

    template<typename Each>
    void forEachCalendar(const Each& each)
    {
        GList* sources = e_source_registry_list_enabled(registry, E_SOURCE_EXTENSION_CALENDAR);
        for (GList* item = sources; item; item = item->next) {
            if (ECalClient* client = clientOf(E_SOURCE(item->data)))
                each(client);
        }
        g_list_free_full(sources, g_object_unref);
    }
};

EdsCalendar::EdsCalendar()
    : m_server(std::make_unique<Server>())
{
}

EdsCalendar::~EdsCalendar() = default;

QStringList EdsCalendar::ownAddresses()
{
    QStringList addresses;
    if (!m_server->connect())
        return addresses;
    GList* identities = e_source_registry_list_enabled(m_server->registry, E_SOURCE_EXTENSION_MAIL_IDENTITY);
    for (GList* item = identities; item; item = item->next) {
        auto* identity = static_cast<ESourceMailIdentity*>(e_source_get_extension(E_SOURCE(item->data), E_SOURCE_EXTENSION_MAIL_IDENTITY));
        if (const gchar* address = e_source_mail_identity_get_address(identity); address && *address)
            addresses.push_back(QString::fromUtf8(address));
    }
    g_list_free_full(identities, g_object_unref);
    m_server->forEachCalendar([&](ECalClient* client) {
        gchar* address = nullptr;
        if (e_client_get_backend_property_sync(E_CLIENT(client), E_CAL_BACKEND_PROPERTY_CAL_EMAIL_ADDRESS, &address, nullptr, nullptr)
            && address && *address)
            addresses.push_back(QString::fromUtf8(address));
        g_free(address);
    });
    return icalReading::normalised(addresses);
}

std::optional<std::vector<CalendarEvent>> EdsCalendar::eventsBetween(std::int64_t fromMs, std::int64_t toMs)
{
    if (!m_server->connect())
        return std::nullopt;
    const QStringList own = ownAddresses();
    std::optional<std::vector<CalendarEvent>> events;
    m_server->forEachCalendar([&](ECalClient* client) {
        if (!events)
            events.emplace();
        if (events->size() >= mostInstances)
            return;
        Instances instances { &*events, &own };
        // Whole seconds that cover the asked span.
        const time_t from = static_cast<time_t>(fromMs / 1000);
        const time_t to = static_cast<time_t>((toMs + 999) / 1000);
        e_cal_client_generate_instances_sync(client, from, to, nullptr, onInstance, &instances);
    });
    return events;
}

}
