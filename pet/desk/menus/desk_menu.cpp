/*
 * Builds the pet's menu and carries out the item picked. Opening is a chain of asynchronous steps:
 * the host's flags, the autostart state, the friend and account lists when signed in, then the
 * menu itself. The steps hand on one shared `StillHold`, which keeps the pet still, and check that
 * this object still exists. Id strings link the two halves: the builders write ids such as
 * "size:112.5" and `perform` reads them back, so both have to change together. The weather place
 * search is a similar chain, from a typed name through a second menu to the config.
 */
#include "pet/desk/menus/desk_menu.h"

#include "pet/desk/menus/account_menu.h"
#include "pet/desk/menus/menu_rows.h"
#include "pet/desk/motion/moves.h"
#include "pet/host_link/desk_channel.h"
#include "pet/host_link/host_protocol.h"
#include "pet/services/weather_reading.h"
#include "pet/services/weather_service.h"
#include "pet/style/style_name.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <utility>

namespace pemmo {

using menu_rows::heading;
using menu_rows::item;
using menu_rows::separator;
using menu_rows::submenu;

namespace {

constexpr int morningHour = 6;
constexpr double sliderMin = 40;
constexpr double sliderMax = 260;
// The stored length need not be the very double listed here: .5505 still ticks "Medium", .56 ticks
// nothing.
constexpr double lengthTolerance = .001;

struct Named {
    std::string_view name;
    std::string_view label;
};
struct Sized {
    std::string_view label;
    double value;
};

// Each size is 1.5 times the one before, and all four are exact in binary, which the `==` that
// ticks them relies on.
constexpr std::array<Sized, 4> sizes { { { "Small", 50 }, { "Medium", 75 }, { "Large", 112.5 }, { "Huge", 168.75 } } };
// The names travel in the "peg:" ids and are compared with the anchor in the view, so renaming one
// here alone would lose its tick.
constexpr std::array<Named, 8> pegs { { { "topLeft", "Top Left" }, { "top", "Top" }, { "topRight", "Top Right" },
    { "left", "Left" }, { "right", "Right" }, { "bottomLeft", "Bottom Left" }, { "bottom", "Bottom" },
    { "bottomRight", "Bottom Right" } } };
constexpr std::array<Sized, 3> leashLengths { { { "Short", .35 }, { "Medium", .55 }, { "Long", .8 } } };
constexpr std::array<Named, 10> leashShows { { { "sad", "Just Put On (Sad)" }, { "warming", "Warming Up to It" },
    { "warm", "Used to It" }, { "tug", "Tug at It" }, { "mope", "Mope" }, { "strain", "Strain at the End" },
    { "sniff", "Sniff Round the Peg" }, { "sit", "Sit by the Peg" }, { "bat", "Bat the Rope" },
    { "arc", "Run Round the Arc" } } };

const std::string focusLabel = "Follow This Computer\u2019s Focus\u2026";

// "figure8" reads "Figure eight", "chase_tail" reads "Chase tail".
std::string moveLabel(std::string_view key)
{
    // The one key whose label cannot be had by replacing underscores, since its digit is spelled
    // out.
    std::string label = key == "figure8" ? std::string("figure eight") : std::string(key);
    for (char& c : label) {
        if (c == '_')
            c = ' ';
    }
    // Only a plain a to z is raised; an empty key or another first character is left as it is.
    if (!label.empty() && label.front() >= 'a' && label.front() <= 'z')
        label.front() = static_cast<char>(label.front() - 'a' + 'A');
    return label;
}

std::vector<MenuItem> characterItems(const MenuView& view)
{
    std::vector<MenuItem> categories;
    for (int c = 0; c < eyeStyleCategoryCount; ++c) {
        const auto category = static_cast<EyeStyleCategory>(c);
        std::vector<MenuItem> styles;
        for (const EyeStyle style : visibleStyles()) {
            // The custom style is listed only once the user has a shape for it.
            if (styleCategory(style) != category || (style == EyeStyle::custom && !view.hasCustomShape))
                continue;
            const std::string id(styleId(style));
            styles.push_back(item(stylename::displayLabel(style, view.customShapeName), "style:" + id, style == view.config.style));
        }
        // A category whose styles are all left out gets no submenu, instead of an empty one.
        if (!styles.empty())
            categories.push_back(submenu(std::string(categoryLabel(category)), std::move(styles)));
    }
    return categories;
}

std::vector<MenuItem> sizeItems(double size)
{
    std::vector<MenuItem> items;
    // Compared exactly, so a size between the presets, say 80, ticks none of them and shows only
    // on the slider.
    for (const Sized& s : sizes)
        items.push_back(item(std::string(s.label), "size:" + desk_menu::idNumber(s.value), s.value == size));
    items.push_back(separator());
    items.push_back(MenuItem { .label = "Size", .id = "sizeSlider", .slider = MenuSlider { sliderMin, sliderMax, size } });
    return items;
}

std::vector<MenuItem> leashItems(const MenuView& view)
{
    std::vector<MenuItem> items { item("On a Leash", "leash", view.leashOn), separator(), heading("Peg") };
    for (const Named& peg : pegs)
        items.push_back(item(std::string(peg.label), "peg:" + std::string(peg.name), peg.name == view.leashAnchor));
    items.push_back(separator());
    items.push_back(heading("Length"));
    for (const Sized& length : leashLengths) {
        items.push_back(item(std::string(length.label), "leashLength:" + desk_menu::idNumber(length.value),
            std::abs(length.value - view.leashLength) < lengthTolerance));
    }
    return items;
}

// What a move lacks where the pet stands when it cannot start there.
std::string_view lacking(Move move)
{
    // There is no default label, so a compiler can warn when a new `Move` has no case. The return
    // after the switch covers values outside the enumerators.
    switch (move) {
    case Move::bounceDown:
    case Move::wallClimb:
    case Move::balloon:
    case Move::ledgePeek:
        return "No Room Above";
    case Move::scurry:
    case Move::twirl:
    case Move::figureEight:
    case Move::chaseTail:
    case Move::skip:
    case Move::tiptoe:
    case Move::dash:
    case Move::roll:
    case Move::cartwheel:
    case Move::edgeSlide:
    case Move::lookBack:
    case Move::stalk:
    case Move::inchworm:
    case Move::zoomies:
    case Move::wobble:
    case Move::scoot:
        return "No Room Here";
    }
    return "No Room Here";
}

std::vector<MenuItem> moveItems(const MenuView& view)
{
    // The bare prefix passes an empty key to `moveNow`, which stands for no particular move.
    std::vector<MenuItem> items { item("Whatever It Likes", "move:"), separator() };
    for (const MoveSpec& move : moveCatalogue) {
        // A move that cannot start where the pet stands says why, rather than doing
        // nothing when picked.
        if (std::find(view.movesBlocked.begin(), view.movesBlocked.end(), move.move) != view.movesBlocked.end())
            items.push_back(heading(moveLabel(move.key) + " (" + std::string(lacking(move.move)) + ")"));
        else
            items.push_back(item(moveLabel(move.key), "move:" + std::string(move.key)));
    }
    items.push_back(separator());
    if (view.leashOn) {
        std::vector<MenuItem> shows;
        for (const Named& show : leashShows)
            shows.push_back(item(std::string(show.label), "leashShow:" + std::string(show.name)));
        items.push_back(submenu("On the Leash", std::move(shows)));
    } else {
        items.push_back(heading("On the Leash (Put It on One First)"));
    }
    return items;
}

std::vector<MenuItem> noticeItems(const MenuView& view, const DeskState& flags)
{
    const std::string& place = view.config.weatherPlace;
    // Only the part before the first comma is shown: "Paris, France" reads "Weather in Paris…".
    // Without a comma `find` gives `npos` and the whole place is taken.
    const std::string placeLabel = place.empty() ? "Weather Place…" : "Weather in " + place.substr(0, place.find(',')) + "…";
    // The meetings tick comes from the host's flags, the other ticks from the pet's own view.
    return { item("Dances to Music", "music", view.config.reactToMusic),
        item("Shows the Weather", "weather", view.config.reactToWeather), item(placeLabel, "place"),
        item("Naps When You Step Away", "doze", view.doze), item("Warns Before Meetings", "meetings", flags.meetings) };
}

std::vector<MenuItem> hideItems()
{
    return { item("For 15 Minutes", "hide15"), item("For an Hour", "hide60"), item("Until Morning", "hideDawn"), separator(),
        item("Until I Bring It Back", "hide") };
}

std::optional<double> parseNumber(std::string_view text)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text has to be a number, so "12px" is refused. `from_chars` also accepts "inf" and
    // "nan", which the finite check keeps away from sizes, lengths and positions.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<std::string_view> after(std::string_view id, std::string_view prefix)
{
    // An id equal to the prefix gives an empty view, not `nullopt`; "move:" depends on that.
    if (!id.starts_with(prefix))
        return std::nullopt;
    return id.substr(prefix.size());
}

}

namespace desk_menu {

std::string idNumber(double value)
{
    std::array<char, 32> buffer {};
    // Writes the shortest text that reads back as the same double, so a picked preset returns from
    // `parseNumber` unchanged. Shortest forms fit well within 32 characters.
    const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    std::string text(buffer.data(), error == std::errc() ? end : buffer.data());
    // Whole numbers get a decimal part: 50 becomes "50.0", while 112.5 stays. The "e" and "n"
    // leave exponents, "inf" and "nan" without a suffix that would spoil them.
    if (text.find_first_of(".en") == std::string::npos)
        text += ".0";
    return text;
}

QDateTime nextMorning(const QDateTime& at)
{
    const QDateTime local = at.toLocalTime();
    const QDateTime today(local.date(), QTime(morningHour, 0));
    // At 05:59 this gives 06:00 the same day; at 06:00 sharp it gives the next day, so the result
    // is always later than `at`.
    if (local < today)
        return today;
    // Adds a calendar day, not 24 hours, so the hour stays 6 across a clock change.
    return QDateTime(local.date().addDays(1), QTime(morningHour, 0));
}

std::vector<MenuItem> topLevel(const MenuView& view, const DeskState& flags, bool openAtLogin)
{
    std::vector<MenuItem> items { heading(view.petName), separator(), item("Room…", "panelRoom") };
    if (view.signedIn)
        items.push_back(item("Treasure Hunt…", "panelHunt"));
    items.push_back(item("Share a Clip…", "shareClip"));
    items.push_back(separator());
    items.push_back(submenu("Character", characterItems(view)));
    items.push_back(submenu("Size", sizeItems(view.size)));
    items.push_back(submenu("On a Leash", leashItems(view)));
    items.push_back(submenu("Make It Move", moveItems(view)));
    items.push_back(submenu("Treasures", view.treasures));
    items.push_back(submenu("Diary", view.diary));
    items.push_back(submenu("Notices", noticeItems(view, flags)));
    items.push_back(separator());
    // Ticked when either flag is on, but picking it switches only `quiet`. The "(Focus)" label
    // marks the case where focus alone is the cause.
    items.push_back(item(flags.focus && !flags.quiet ? "Do Not Disturb (Focus)" : "Do Not Disturb", "quiet",
        flags.quiet || flags.focus));
    items.push_back(item("Hide During Calls", "hideCalls", flags.hideInCalls));
    items.push_back(item(focusLabel, "focus"));
    if (!flags.tray) {
        items.push_back(item("Doomscrolling", hostRow::doomscrolling));
        items.push_back(item("Send Crash Reports", hostRow::crashReports));
    }
    items.push_back(submenu("Hide Pet", hideItems()));
    items.push_back(separator());
    items.push_back(item("Open at Login", "login", openAtLogin));
    // Matches `showWithFriends`, which fills these two lists only when signed in. Otherwise a
    // single row offers the sign-in, whose id `perform` hands to the account.
    if (view.signedIn) {
        items.push_back(submenu("Friends", view.friends));
        items.push_back(submenu("Backup", view.backup));
    } else {
        items.push_back(item(view.signInProvider.empty() ? "Back Up…" : "Back Up with " + view.signInProvider + "…", "signin"));
    }
    items.push_back(separator());
    items.push_back(MenuItem { .label = "Quit", .id = "quit", .key = "q" });
    return items;
}

}

// Holds the pet still from the opening of a menu until it closes: released by the answer,
// or when the opening ends without one (a failed host call, the menu gone).
class DeskMenu::StillHold {
public:
    StillHold(MenuDesk& desk, std::weak_ptr<bool> alive)
        : m_desk(desk)
        , m_alive(std::move(alive))
    {
        // Taken on construction, so the pet is still before the host has answered anything.
        m_desk.holdStill(true);
    }
    ~StillHold() { release(); }
    StillHold(const StillHold&) = delete;
    StillHold& operator=(const StillHold&) = delete;

    void release()
    {
        // The exchange lets only the first call through: the answer releases early and the
        // destructor then does nothing. Once the menu is gone the desk is not touched.
        if (std::exchange(m_held, false) && !m_alive.expired())
            m_desk.holdStill(false);
    }

private:
    MenuDesk& m_desk;
    std::weak_ptr<bool> m_alive;
    bool m_held = true;
};

DeskMenu::DeskMenu(DeskChannel& host, MenuDesk& desk, std::function<std::int64_t()> nowMs)
    : m_host(host)
    , m_desk(desk)
    , m_nowMs(std::move(nowMs))
{
}

DeskMenu::~DeskMenu()
{
    *m_alive = false;
}

void DeskMenu::open(MenuView view)
{
    std::weak_ptr<bool> alive = m_alive;
    // Shared because the callbacks are copied along the chain. When a step returns early, the last
    // copy to go releases the pet, so no failure path has to do it.
    Hold hold = std::make_shared<StillHold>(m_desk, alive);
    m_host.deskState([this, alive, hold, view = std::move(view)](const Result<std::optional<DeskState>>& answer) {
        // A failed call ends the opening with no menu; an answer without a state goes on with
        // default flags.
        if (!answer || alive.expired())
            return;
        const DeskState flags = answer->value_or(DeskState {});
        // The tick shows the autostart entry as it is, whoever switched it.
        m_host.login(std::nullopt, [this, alive, hold, view, flags](const Result<bool>& atLogin) {
            if (alive.expired())
                return;
            // When the question fails, the last known state stays and the menu still opens.
            if (atLogin)
                m_openAtLogin = *atLogin;
            showWithFriends(view, flags, hold);
        });
    });
}

void DeskMenu::showWithFriends(MenuView view, const DeskState& flags, Hold hold)
{
    if (!view.signedIn) {
        show(view, flags, std::move(hold));
        return;
    }
    std::weak_ptr<bool> alive = m_alive;
    // `mutable` because the callback fills in its own copy of the view and moves the hold on. The
    // lists are read only in here, once the desk reports them prepared.
    m_desk.prepareFriends([this, alive, view, flags, hold = std::move(hold)]() mutable {
        if (alive.expired())
            return;
        view.friends = m_desk.friendItems();
        view.backup = m_desk.accountItems();
        show(view, flags, std::move(hold));
    });
}

void DeskMenu::show(const MenuView& view, const DeskState& flags, Hold hold)
{
    std::weak_ptr<bool> alive = m_alive;
    // `flags` goes along with the menu, so a toggle reverses the state the user saw, not one that
    // changed meanwhile.
    m_host.menu(desk_menu::topLevel(view, flags, m_openAtLogin),
        [this, alive, flags, hold = std::move(hold)](const Result<std::optional<std::string>>& picked) {
            // The pick is carried out by a pet free to move again, as a move it asks for needs.
            hold->release();
            if (!picked || !*picked || alive.expired())
                return;
            perform(**picked, flags);
        });
}

void DeskMenu::perform(const std::string& id, const DeskState& flags)
{
    const std::int64_t now = m_nowMs();
    if (id == "quit") {
        // The position is stored before the host is asked to quit, while the pet is still there to
        // store it.
        m_desk.remember();
        m_host.quit();
    } else if (id == "panelRoom" || id == "panelHunt") {
        m_host.openPanel(OpenPanel { id == "panelRoom" ? PanelScreen::room : PanelScreen::hunt, m_desk.ageDays() });
    } else if (id == "shareClip") {
        m_host.openShare();
    } else if (id.starts_with("friend")) {
        // A prefix test, because the desk makes these ids itself; they are passed on whole. No
        // other id handled here may begin with "friend".
        m_desk.friendPicked(id);
    } else if (account_menu::isAccountId(id)) {
        m_desk.account(id);
    } else if (id == "login") {
        std::weak_ptr<bool> alive = m_alive;
        // Keeps the state the host reports, which may differ from the one asked for. A failure
        // leaves the old one.
        m_host.login(!m_openAtLogin, [this, alive](const Result<bool>& now) {
            if (now && !alive.expired())
                m_openAtLogin = *now;
        });
    } else if (id == "leash") {
        m_desk.setLeash(!m_desk.leashOn());
    } else if (const auto peg = after(id, "peg:")) {
        m_desk.setLeashAnchor(std::string(*peg));
    } else if (const auto length = after(id, "leashLength:")) {
        // A length that does not parse is ignored.
        if (const std::optional<double> factor = parseNumber(*length))
            m_desk.setLeashLength(*factor);
    } else if (const auto move = after(id, "move:")) {
        m_desk.moveNow(std::string(*move));
    } else if (const auto show = after(id, "leashShow:")) {
        m_desk.leashShow(std::string(*show));
    } else if (const auto size = after(id, "size:")) {
        if (const std::optional<double> points = parseNumber(*size))
            m_desk.resize(*points);
    } else if (id == "quiet") {
        std::weak_ptr<bool> alive = m_alive;
        m_host.setQuiet(!flags.quiet, [this, alive](const std::optional<Failure>& failure) {
            // Polled only after the host has accepted the switch, so the desk picks up the new
            // state.
            if (!failure && !alive.expired())
                m_desk.pollQuiet();
        });
    } else if (id == "music" || id == "weather") {
        EyeConfig config = m_desk.config();
        // The reference points into the local copy; nothing changes for the pet until
        // `updateConfig` gets the whole config.
        bool& flag = id == "music" ? config.reactToMusic : config.reactToWeather;
        flag = !flag;
        m_desk.updateConfig(config);
    } else if (id == "place") {
        pickPlace();
    } else if (id == "doze") {
        m_desk.setDoze(!m_desk.doze());
    } else if (id == "meetings") {
        std::weak_ptr<bool> alive = m_alive;
        m_host.setMeetings(!flags.meetings, [this, alive](const Result<bool>& granted) {
            if (granted && !alive.expired())
                m_desk.refreshNextMeeting();
        });
    } else if (id == "hideCalls") {
        m_host.setHideInCalls(!flags.hideInCalls);
    } else if (id == "hide15" || id == "hide60" || id == "hideDawn" || id == "hide") {
        // Zero stays for "Until I Bring It Back" and means no end time; the other three give a
        // wall time in ms.
        std::int64_t until = 0;
        if (id == "hide15")
            until = now + quarterHourMs;
        else if (id == "hide60")
            until = now + hourMs;
        else if (id == "hideDawn")
            until = desk_menu::nextMorning(QDateTime::fromMSecsSinceEpoch(now)).toMSecsSinceEpoch();
        m_host.hidePet(HidePet { until });
    } else if (id == "focus") {
        m_host.openFocus();
    } else if (const auto style = after(id, "style:")) {
        // Starts from the current style, so an id that matches no visible style applies the
        // present one again.
        EyeStyle chosen = m_desk.config().style;
        for (const EyeStyle visible : visibleStyles()) {
            if (styleId(visible) == *style)
                chosen = visible;
        }
        m_desk.applyStyle(chosen);
    }
}

void DeskMenu::pickPlace()
{
    std::weak_ptr<bool> alive = m_alive;
    AlertRequest ask { .title = "Weather place",
        .text = "A town or city. Its weather is what the pet sees.",
        .buttons = { "Search", "Cancel" },
        .input = true,
        .placeholder = "Bengaluru" };
    m_host.askText(std::move(ask), [this, alive](const Result<std::optional<std::string>>& typed) {
        // A failed call, a cancelled prompt and a closed menu all end here without a message.
        if (!typed || !*typed || alive.expired())
            return;
        // Blanks alone count as nothing typed and start no search.
        const std::string text = QString::fromStdString(**typed).trimmed().toStdString();
        if (text.empty())
            return;
        // The typed text is kept along with the search so that a message about an empty result can
        // quote it.
        WeatherService::searchPlaces(text, [this, alive, text](std::optional<std::vector<GeoPlace>> places) {
            if (!alive.expired())
                showPlaces(text, places);
        });
    });
}

void DeskMenu::showPlaces(const std::string& typed, const std::optional<std::vector<GeoPlace>>& found)
{
    // No list means the search itself failed; an empty list means it worked and found nothing.
    // Each gets its own advice.
    if (!found) {
        m_host.alert(AlertRequest { .title = "The place search could not be reached",
                         .text = "Check the connection and try again." },
            [](const Result<std::int64_t>&) { });
        return;
    }
    const std::vector<GeoPlace>& places = *found;
    if (places.empty()) {
        m_host.alert(AlertRequest { .title = "No place called \u201c" + typed + "\u201d",
                         .text = "Try the nearest city, or check the spelling." },
            [](const Result<std::int64_t>&) { });
        return;
    }
    std::vector<MenuItem> items;
    for (std::size_t i = 0; i < places.size(); ++i)
        items.push_back(item(places[i].label(), std::to_string(i)));
    std::weak_ptr<bool> alive = m_alive;
    // Copies the places, since the caller's list is gone by the time the user picks.
    m_host.menu(items, [this, alive, places](const Result<std::optional<std::string>>& picked) {
        if (!picked || !*picked || alive.expired())
            return;
        const std::optional<double> index = parseNumber(**picked);
        // The index arrives as a double, so range and wholeness are checked before the cast: with
        // 3 places "2" passes, while "3", "-1" and "1.5" are dropped.
        if (!index || *index < 0 || *index >= static_cast<double>(places.size()) || *index != std::floor(*index))
            return;
        const GeoPlace& place = places[static_cast<std::size_t>(*index)];
        // Read at the time of the pick, so settings changed while the list was open are kept.
        EyeConfig config = m_desk.config();
        config.weatherPlace = place.label();
        config.weatherLat = place.latitude;
        config.weatherLon = place.longitude;
        // Choosing a place also switches the weather on, even if it was off before.
        config.reactToWeather = true;
        m_desk.updateConfig(config);
    });
}

}
