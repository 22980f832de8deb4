/*
 * Feeds PopUpMenu item lists shaped like the desk's maps and checks what comes back out of the Qt
 * menu. The first tests fill a bare QMenu and read its actions: texts, icons, sliders, shortcuts
 * and the ids they report. The later ones show a real menu and record callbacks in one event list,
 * because the order matters: the closing callback comes first, then the chosen id or none. The
 * last test runs the whole round trip, from a desk call through the rig's hook to the open menu,
 * with slider notices going back before the reply.
 */
#include "host/pop_up_menu.h"

#include "tests/host/host_rig.h"

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QSlider>
#include <QTest>
#include <QWidgetAction>

namespace pemmo {
namespace {

using test::HostRig;
using test::waitUntil;

// Goes through menuItemsFrom, which takes a whole menu map with the list under "items", so the
// tests cover the parsing of the desk's keys as well as the building of the menu.
std::vector<MenuItem> itemsOf(const Value& list)
{
    return menuItemsFrom(ValueMap { { "items", list } });
}

// Gives null for an ordinary action, since the cast fails, and for a widget action without a
// widget. findChild looks at descendants, so the slider has to sit inside the default widget and
// not be that widget itself.
QSlider* sliderIn(const QAction* action)
{
    const auto* widgetAction = qobject_cast<const QWidgetAction*>(action);
    return widgetAction && widgetAction->defaultWidget() ? widgetAction->defaultWidget()->findChild<QSlider*>() : nullptr;
}

// Compares the text as the action holds it, after any emoji has been taken off and with "&"
// doubled. It looks at the top level and not into submenus, and gives null when nothing matches.
QAction* actionTitled(const QMenu& menu, const QString& title)
{
    for (QAction* action : menu.actions()) {
        if (action->text() == title)
            return action;
    }
    return nullptr;
}

TEST(PopUpMenu, BuildsTheItemsAsTheDeskDescribesThem)
{
    // 150 lies halfway between the ends: (150 - 40) / (260 - 40) = 0.5, which is why the slider is
    // expected at half its steps further down.
    const Value size = ValueMap { { "min", 40.0 }, { "max", 260.0 }, { "value", 150.0 } };
    const std::vector<MenuItem> items = itemsOf(ValueList {
        ValueMap { { "label", "Character" } },
        ValueMap { { "id", "unlabelled" } },
        ValueMap { { "label", "-" } },
        ValueMap { { "label", "Room…" }, { "id", "panelRoom" } },
        ValueMap { { "label", "Hide Pet" },
            { "items", ValueList { ValueMap { { "label", "For 15 Minutes" }, { "id", "hide15" } } } } },
        ValueMap { { "label", "Empty" }, { "items", ValueList {} } },
        ValueMap { { "label", "Size" }, { "id", "sizeSlider" }, { "slider", size } },
        ValueMap { { "label", "Half" }, { "id", "half" }, { "slider", ValueMap { { "min", 1.0 }, { "value", 2.0 } } } },
        ValueMap { { "label", "Quit" }, { "id", "quit" }, { "key", "q" } },
        ValueMap { { "label", "Doze" }, { "id", "doze" }, { "on", true } },
        ValueMap { { "label", "👯  Ann & Bo" }, { "id", "friendSend" } },
    });
    QMenu menu;
    std::vector<std::string> chosen;
    PopUpMenu::fill(menu, items, [&](const std::string& id) { chosen.push_back(id); }, {});

    const QList<QAction*> actions = menu.actions();
    // Eleven maps go in and ten actions come out, so rows after "Character" sit one place earlier
    // than in the list above. The check is fatal because the fixed indexes below would run past
    // the end of a shorter list.
    ASSERT_EQ(actions.size(), 10) << "the item without a label is skipped";
    struct Row {
        QString text;
        bool enabled;
        bool separator;
        bool submenu;
    };
    // A row with neither an id nor items is a heading and is disabled. "Empty" has an items list
    // with nothing in it, and so gets no submenu and is disabled too. A separator still counts as
    // enabled and loses its "-" text.
    const Row rows[] = {
        { QStringLiteral("Character"), false, false, false },
        { QString(), true, true, false },
        { QStringLiteral("Room…"), true, false, false },
        { QStringLiteral("Hide Pet"), true, false, true },
        { QStringLiteral("Empty"), false, false, false },
        { QStringLiteral("Size"), true, false, false },
        { QStringLiteral("Half"), true, false, false },
        { QStringLiteral("Quit"), true, false, false },
        { QStringLiteral("Doze"), true, false, false },
        { QStringLiteral("Ann && Bo"), true, false, false }, // shown with its "&", no shortcut letter; 👯 is its icon
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const QAction* action = actions.at(static_cast<qsizetype>(i));
        SCOPED_TRACE(i);
        EXPECT_EQ(action->text(), rows[i].text);
        EXPECT_EQ(action->isEnabled(), rows[i].enabled);
        EXPECT_EQ(action->isSeparator(), rows[i].separator);
        EXPECT_EQ(action->menu() != nullptr, rows[i].submenu);
    }

    const QSlider* slider = sliderIn(actions.at(5));
    ASSERT_NE(slider, nullptr);
    // The slider leaves 18 pixels at the left and 220 - 18 - 186 = 16 at the right, and 5 above
    // and below its 20 in a row 30 high.
    EXPECT_EQ(slider->parentWidget()->size(), QSize(220, 30));
    EXPECT_EQ(slider->geometry(), QRect(18, 5, 186, 20));
    // Without tracking a QSlider reports its value when the handle is released, and the desk would
    // hear nothing during a drag.
    EXPECT_TRUE(slider->hasTracking());
    EXPECT_EQ(slider->value(), PopUpMenu::sliderSteps / 2);
    EXPECT_EQ(sliderIn(actions.at(6)), nullptr) << "a slider map without its maximum makes an ordinary item";

    EXPECT_EQ(actions.at(7)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    EXPECT_TRUE(actions.at(8)->isChecked());
    // "Room…" has no "on" key, and that alone must not make a row checkable: "Doze", which has it,
    // starts checked.
    EXPECT_FALSE(actions.at(2)->isCheckable());

    // One callback serves the menu and its submenus, so the id from "Hide Pet" lands in the same
    // list. The heading is triggered as well and must add nothing.
    actions.at(2)->trigger();
    actions.at(3)->menu()->actions().front()->trigger();
    actions.at(0)->trigger();
    EXPECT_EQ(chosen, (std::vector<std::string> { "panelRoom", "hide15" }));
}

// A row led by one emoji shows it in colour as the row's icon, as wide as every other
// row's, so the texts start in one column: the desktop's text font holds plain, narrower
// glyphs of some emoji (❤️, 😂). Rows of text alone, or led by several emoji, show as written.
TEST(PopUpMenu, ALeadingEmojiIsTheRowsIconInColour)
{
    const std::vector<MenuItem> items = itemsOf(ValueList {
        ValueMap { { "label", "❤️  Send Heart" }, { "id", "heart" } },
        ValueMap { { "label", "😂  Send Laugh" }, { "id", "laugh" } },
        ValueMap { { "label", "🥔  Has Had This Potato" } },
        ValueMap { { "label", "🆚  Rock, Paper, Scissors" },
            { "items", ValueList { ValueMap { { "label", "✊  Play Rock" }, { "id", "rock" } } } } },
        ValueMap { { "label", "Visits" }, { "id", "visits" } },
        ValueMap { { "label", "✊✋✌️  Ann challenged you" }, { "id", "rps" } },
        ValueMap { { "label", "Today:  a cuddle" } },
    });
    QMenu menu;
    PopUpMenu::fill(menu, items, [](const std::string&) { }, {});
    const QList<QAction*> actions = menu.actions();
    ASSERT_EQ(actions.size(), 7);
    // The gap after the emoji goes away with it. "Today:  a cuddle" has the same double space but
    // keeps it, so the space by itself does not mark an icon.
    const QStringList texts { "Send Heart", "Send Laugh", "Has Had This Potato", "Rock, Paper, Scissors", "Visits",
        "✊✋✌️  Ann challenged you", "Today:  a cuddle" };
    // The fourth row shows that an icon and a submenu go together. The sixth starts with three
    // emoji, and its text stays whole with no icon.
    const bool led[] = { true, true, true, true, false, false, false };
    for (qsizetype i = 0; i < actions.size(); ++i) {
        SCOPED_TRACE(texts[i].toStdString());
        EXPECT_EQ(actions[i]->text(), texts[i]);
        EXPECT_EQ(!actions[i]->icon().isNull(), led[i]);
    }
    EXPECT_EQ(actions[3]->menu()->actions().front()->text(), QStringLiteral("Play Rock"));

    // The heart is drawn from the colour font: red, where the text font's is black.
    const QImage heart = actions[0]->icon().pixmap(QSize(16, 16)).toImage().convertToFormat(QImage::Format_ARGB32);
    int red = 0;
    for (int y = 0; y < heart.height(); ++y) {
        for (int x = 0; x < heart.width(); ++x) {
            const QColor c = heart.pixelColor(x, y);
            // Faint edge pixels are left out by the alpha limit. A black glyph has a red part near
            // 0 and never passes 150, while the limit on green keeps white and yellow from
            // counting as red.
            red += c.alpha() > 128 && c.red() > 150 && c.green() < 100 ? 1 : 0;
        }
    }
    EXPECT_GT(red, 20);
}

// The list of events ends up as four pairs, one for each menu shown, with "closed" leading in all
// of them, however the menu came to an end.
TEST(PopUpMenu, AnswersTheChosenIdOnceTheMenuHasClosed)
{
    std::vector<std::string> events;
    PopUpMenu menus({}, [&] { events.push_back("closed"); });
    const std::vector<MenuItem> items = itemsOf(ValueList {
        ValueMap { { "label", "Hide Pet" },
            { "items", ValueList { ValueMap { { "label", "For 15 Minutes" }, { "id", "hide15" } } } } },
        ValueMap { { "label", "Room…" }, { "id", "panelRoom" } },
    });
    auto record = [&](const std::optional<std::string>& id) { events.push_back(id.value_or("none")); };

    // Chosen in a submenu: the menu hides first, then the item fires.
    menus.show(items, QPoint(10, 10), record);
    QMenu* open = menus.openMenu();
    ASSERT_NE(open, nullptr);
    // Hiding must not settle the answer at once, or this menu would report "none" before the
    // trigger below. The menu also has to outlive its own hiding, as its actions are still used on
    // the next line; the event loop runs again in waitUntil.
    open->hide();
    open->actions().front()->menu()->actions().front()->trigger();
    ASSERT_TRUE(waitUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(menus.openMenu(), nullptr);

    // Dismissed.
    menus.show(items, QPoint(10, 10), record);
    menus.openMenu()->hide();
    ASSERT_TRUE(waitUntil([&] { return events.size() == 4; }));

    // A second menu closes the first, unchosen.
    menus.show(items, QPoint(10, 10), record);
    // Replacing an open menu ends it within this call: the size is compared right after, without
    // waiting, and already holds "closed" and "none" for the first menu.
    menus.show(items, QPoint(10, 10), record);
    EXPECT_EQ(events.size(), 6u);
    // Here the trigger comes before the hiding, the reverse of the submenu case. The result must
    // be the same, so a chosen id is held back until the closing callback has run.
    actionTitled(*menus.openMenu(), QStringLiteral("Room…"))->trigger();
    menus.openMenu()->hide();
    ASSERT_TRUE(waitUntil([&] { return events.size() == 8; }));
    EXPECT_EQ(events, (std::vector<std::string> { "closed", "hide15", "closed", "none", "closed", "none", "closed", "panelRoom" }));
}

// The shortcut a row shows picks it while the menu is open, from a submenu too: the pet's
// menu holds the keyboard only then.
TEST(PopUpMenu, ARowsShortcutPicksItWhileTheMenuIsOpen)
{
    const std::vector<MenuItem> items = itemsOf(ValueList {
        ValueMap { { "label", "Hide Pet" },
            { "items", ValueList { ValueMap { { "label", "For 15 Minutes" }, { "id", "hide15" } } } } },
        ValueMap { { "label", "Quit" }, { "id", "quit" }, { "key", "q" } },
    });
    // Both passes use a fresh PopUpMenu and event list, so nothing left from the first pass can
    // satisfy the second.
    for (const bool inSubmenu : { false, true }) {
        SCOPED_TRACE(inSubmenu ? "in the submenu" : "in the menu");
        std::vector<std::string> events;
        PopUpMenu menus({}, [&] { events.push_back("closed"); });
        menus.show(items, QPoint(10, 10), [&](const std::optional<std::string>& id) { events.push_back(id.value_or("none")); });
        QMenu* open = menus.openMenu();
        ASSERT_NE(open, nullptr);
        QMenu* submenu = open->actions().front()->menu();
        QTest::keyClick(open, Qt::Key_Q);
        // "Quit" belongs to the outer menu, yet in the second pass the key press goes to the
        // submenu, which has no such row of its own. The shortcut therefore has to be found from
        // there.
        QTest::keyClick(inSubmenu ? submenu : open, Qt::Key_Q, Qt::ControlModifier);
        // The test never hides the menu itself, so "closed" can arrive only if the shortcut closes
        // it.
        ASSERT_TRUE(waitUntil([&] { return events.size() == 2; }));
        EXPECT_EQ(events, (std::vector<std::string> { "closed", "quit" })) << "a plain Q picks nothing";
        EXPECT_EQ(menus.openMenu(), nullptr);
    }
}

TEST(PopUpMenu, SliderMovesReachTheDeskWhileTheMenuIsOpen)
{
    HostRig rig;
    PopUpMenu menus([&](const SliderMove& move) { rig.notices.slider(move); }, {});
    // Takes the place of the desk's menu handler: the answer is handed to show, so the reply to
    // the method call stays pending for as long as the menu is open.
    rig.menuHook = [&](const std::vector<MenuItem>& items, const DeskHandlers::MenuAnswer& answer) {
        menus.show(items, QPoint(0, 0), answer);
    };
    // The start value 75 is none of the positions set below. A QSlider signals changes only, so a
    // start at 40 would make setValue(0) a silent step and leave two moves to count.
    const Value size = ValueMap { { "min", 40.0 }, { "max", 260.0 }, { "value", 75.0 } };
    std::optional<MethodReply> reply;
    MethodChannel(hostChannel::desk, rig.link.engine())
        .invokeMethod(deskCall::menu,
            ValueMap { { "items", ValueList { ValueMap { { "label", "Size" }, { "id", "sizeSlider" }, { "slider", size } } } } },
            [&](const MethodReply& r) { reply = r; });
    ASSERT_TRUE(waitUntil([&] { return menus.openMenu() != nullptr; }));
    QSlider* slider = sliderIn(menus.openMenu()->actions().front());
    ASSERT_NE(slider, nullptr);
    slider->setValue(0);
    slider->setValue(PopUpMenu::sliderSteps);
    // A quarter of the way is 40 + 220 / 4 = 95, in the units of the desk's range and not in
    // slider steps.
    slider->setValue(PopUpMenu::sliderSteps / 4);

    const std::vector<Value> moves = rig.toldOf(deskNotice::slider);
    // Exactly three: putting the handle at its first value while the menu is built must not be
    // told as a move.
    ASSERT_EQ(moves.size(), 3u);
    EXPECT_EQ(SliderMove::fromValue(moves[0]), (SliderMove { "sizeSlider", 40 }));
    EXPECT_EQ(SliderMove::fromValue(moves[1]), (SliderMove { "sizeSlider", 260 }));
    EXPECT_EQ(SliderMove::fromValue(moves[2]), (SliderMove { "sizeSlider", 95 }));
    EXPECT_FALSE(reply) << "the menu is still open";

    menus.openMenu()->hide();
    ASSERT_TRUE(waitUntil([&] { return reply.has_value(); }));
    // Sliding is not a choice. The menu ends like a dismissed one, and the missing id becomes a
    // successful reply with an empty value, not an error.
    EXPECT_EQ(*reply, MethodReply::success({})) << "a menu closed after sliding answers nothing";
}

}
}
