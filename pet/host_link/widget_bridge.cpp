/*
 * Chooses which widget bridge callers talk to. instance returns the pointer that install stored,
 * or else a built-in bridge whose three operations fail through one helper, so callers need no
 * null check.
 */
#include "pet/host_link/widget_bridge.h"

#include "toolkit/post_later.h"

namespace pemmo {

namespace {

class MissingWidgetBridge final : public WidgetBridge {
public:
    void saveValue(const std::string&, const Value&, Done done) override { fail(std::move(done)); }
    void readValue(const std::string&, const Value&, Done done) override { fail(std::move(done)); }
    void reloadWidgets(const std::string&, Done done) override { fail(std::move(done)); }

private:
    static void fail(Done done)
    {
        if (!done)
            return;
        postLater([done = std::move(done)] {
            done(Result<Value>::failed(missingCode, "no desktop-widget data bridge"));
        });
    }
};

WidgetBridge*& installedBridge()
{
    // A function-local static is ready on first use, even if install runs during another file's
    // static initialisation.
    static WidgetBridge* bridge = nullptr;
    return bridge;
}

}

WidgetBridge& WidgetBridge::instance()
{
    static MissingWidgetBridge missing;
    WidgetBridge* installed = installedBridge();
    return installed ? *installed : missing;
}

void WidgetBridge::install(WidgetBridge* bridge)
{
    installedBridge() = bridge;
}

}
