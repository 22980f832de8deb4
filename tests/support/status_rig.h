#pragma once

#include "host/desk_visibility.h"
#include "host/host_settings.h"
#include "host/status_item.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_senses.h"

#include <memory>
#include <optional>
#include <vector>

namespace pemmo::test {

// The window manager's front window, set by the test; remembers what it was asked to activate.
class FakeFront final : public FrontWindows {
public:
    std::optional<WindowId> active() const override { return front; }
    void activate(WindowId window) override { activated.push_back(window); }

    std::optional<WindowId> front;
    std::vector<WindowId> activated;
};

constexpr FrontWindows::WindowId deskId = 501;
constexpr FrontWindows::WindowId editorId = 77;

// A status item over settings in memory, fake senses, a fake clock and a fake front window.
struct StatusRig {
    std::unique_ptr<HostSettings> settings = HostSettings::inMemory();
    test::FakeSenses senses;
    test::FakeClock clock { 1'700'000'000'000 };
    std::vector<bool> told;
    DeskVisibility visibility { *settings, senses, clock, { [] { }, [] { }, [this](bool shown) { told.push_back(shown); } } };
    FakeFront front;
    int fetches = 0;
    int focusOpened = 0;
    int quits = 0;
    StatusItem item { StatusItem::Parts {
        .settings = *settings,
        .visibility = visibility,
        .front = front,
        .deskWindow = [] { return std::optional<FrontWindows::WindowId>(deskId); },
        .fetch = [this] { ++fetches; },
        .openFocusSettings = [this] { ++focusOpened; },
        .quit = [this] { ++quits; },
        .guardActive = {},
        .fillGuard = {},
        .guardOpening = {},
        .hasReportAddress = true,
    } };

    // Parts over the rig's settings, visibility and front window, and nothing else: for a
    // second item that a test fills in as it needs.
    StatusItem::Parts bareParts()
    {
        return { .settings = *settings,
            .visibility = visibility,
            .front = front,
            .deskWindow = {},
            .fetch = {},
            .openFocusSettings = {},
            .quit = {},
            .guardActive = {},
            .fillGuard = {},
            .guardOpening = {},
            .hasReportAddress = true };
    }

    // Opens and closes the menu as the user does, choosing a row or none.
    void open(std::optional<StatusItem::Row> choose = std::nullopt)
    {
        item.menu().popup(QPoint(0, 0));
        item.menu().hide();
        if (choose)
            item.action(*choose).trigger();
    }
    QString title(StatusItem::Row row) { return item.action(row).text(); }
    bool checked(StatusItem::Row row) { return item.action(row).isChecked(); }
};

}
