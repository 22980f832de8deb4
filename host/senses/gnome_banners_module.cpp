/*
 * Reads GNOME's banner switch when made, then keeps the answer current from GSettings' change
 * signal. If the schema or its key is missing, the constructor leaves the settings object null and
 * shown() stays empty for good. Otherwise each signal leads to read(), which stores the value and
 * passes on only real changes.
 */
#include "host/senses/gnome_banners.h"

// GLib's headers use the word Qt takes for its signals.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <QtGlobal>
#include <memory>

namespace pemmo {

namespace {

constexpr const char* gnomeSchema = "org.gnome.desktop.notifications";
constexpr const char* bannersKey = "show-banners";

class GSettingsBanners final : public GnomeBanners {
public:
    explicit GSettingsBanners(BannersChanged changed)
        : m_changed(std::move(changed))
    {
        // Opening a schema that is not installed would abort the program: look first.
        GSettingsSchemaSource* schemas = g_settings_schema_source_get_default();
        GSettingsSchema* schema = schemas ? g_settings_schema_source_lookup(schemas, gnomeSchema, TRUE) : nullptr;
        if (!schema)
            return;
        // Reading a key the schema lacks would abort as well.
        const bool hasKey = g_settings_schema_has_key(schema, bannersKey);
        g_settings_schema_unref(schema);
        if (!hasKey)
            return;
        m_settings = g_settings_new(gnomeSchema);
        const auto onChanged = +[](GSettings*, const char*, gpointer self) { static_cast<GSettingsBanners*>(self)->read(); };
        m_handler = g_signal_connect(m_settings, "changed::show-banners", G_CALLBACK(onChanged), this);
        // This read must follow the connect: GSettings emits the signal only for a key read while
        // a handler was connected.
        m_shown = g_settings_get_boolean(m_settings, bannersKey);
    }

    ~GSettingsBanners() override
    {
        if (!m_settings)
            return;
        // The handler holds a bare `this`, and others may still hold the settings object.
        g_signal_handler_disconnect(m_settings, m_handler);
        g_object_unref(m_settings);
    }

    GSettingsBanners(const GSettingsBanners&) = delete;
    GSettingsBanners& operator=(const GSettingsBanners&) = delete;

    std::optional<bool> shown() const override { return m_shown; }

private:
    void read()
    {
        const bool shown = g_settings_get_boolean(m_settings, bannersKey);
        // The signal can come without a new value: true read over a stored true goes no further.
        if (m_shown == shown)
            return;
        m_shown = shown;
        m_changed(shown);
    }

    BannersChanged m_changed;
    GSettings* m_settings = nullptr;
    gulong m_handler = 0;
    std::optional<bool> m_shown;
};

}

}

// The module's entry point (gnome_banners.h).
extern "C" Q_DECL_EXPORT pemmo::GnomeBanners* pemmoMakeGnomeBanners(pemmo::BannersChanged changed)
{
    return std::make_unique<pemmo::GSettingsBanners>(std::move(changed)).release();
}
