#include "host/alert_dialog.h"

#include "host/desktop_opener.h"

#include "tests/support/event_loop.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace pemmo {
namespace {

TEST(AlertDialog, AnswersTheChosenButtonOrTheTypedText)
{
    struct Case {
        const char* name;
        AlertRequest request;
        // -1 closes the window without a button.
        int press;
        Value answer;
    };
    const AlertRequest restore { "Restore?", "Your pet comes back as it was.", { "Restore", "Cancel" } };
    const AlertRequest search { "Find a place", "", { "Search", "Cancel" }, true, "City" };
    const Case cases[] = {
        { "first button", restore, 0, std::int64_t { 0 } },
        { "second button", restore, 1, std::int64_t { 1 } },
        { "closed without a choice", restore, -1, std::int64_t { 1 } },
        { "no buttons asked for", AlertRequest::fromValue(ValueMap { { "buttons", ValueList {} } }), 0, std::int64_t { 0 } },
        { "text on the first button", search, 0, "Lisbon" },
        { "no text on the second", search, 1, Value() },
        { "no text when closed", search, -1, Value() },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<Value> answer;
        AlertDialog* dialog = AlertDialog::show(c.request, [&](const Value& reply) { answer = reply; });
        ASSERT_FALSE(dialog->buttons().empty());
        EXPECT_TRUE(dialog->buttons().front()->isDefault());
        EXPECT_EQ(dialog->isModal(), true);
        // A window manager draws a resize handle under a window that can be resized.
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
        if (c.request.input) {
            ASSERT_NE(dialog->field(), nullptr);
            EXPECT_EQ(dialog->field()->size(), QSize(220, 24));
            EXPECT_EQ(dialog->field()->placeholderText(), QStringLiteral("City"));
            dialog->field()->setText(QStringLiteral("Lisbon"));
        } else {
            EXPECT_EQ(dialog->field(), nullptr);
        }
        EXPECT_FALSE(answer.has_value());
        if (c.press < 0)
            dialog->close();
        else
            dialog->buttons().at(static_cast<std::size_t>(c.press))->click();
        ASSERT_TRUE(answer.has_value());
        EXPECT_EQ(*answer, c.answer);
        test::spinEvents();
    }
}

TEST(AlertDialog, TextsShowAsTheyStand)
{
    AlertDialog* dialog = AlertDialog::show({ "Not sent", "<b>Bo</b> has not added you back yet." }, [](const Value&) { });
    const QList<QLabel*> labels = dialog->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 2);
    for (const QLabel* label : labels)
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    dialog->close();
    test::spinEvents();
}

// An alert of a title alone ("Backed up") is as wide as one that asks for a text: wide
// enough for the window manager's title bar to show its title.
TEST(AlertDialog, AShortAlertKeepsRoomForItsWindowTitle)
{
    AlertDialog* dialog = AlertDialog::show({ "Backed up", "" }, [](const Value&) { });
    dialog->adjustSize();
    EXPECT_GE(dialog->width(), AlertDialog::fieldWidth);
    dialog->close();
    test::spinEvents();
}

TEST(AlertDialog, ButtonsShowInOrderWithTheFirstRightmost)
{
    AlertDialog* dialog = AlertDialog::show({ "Hi", "", { "One", "Two", "Three" } }, [](const Value&) { });
    ASSERT_EQ(dialog->buttons().size(), 3u);
    EXPECT_EQ(dialog->buttons()[0]->text(), QStringLiteral("One"));
    EXPECT_EQ(dialog->buttons()[2]->text(), QStringLiteral("Three"));
    dialog->adjustSize();
    EXPECT_GT(dialog->buttons()[0]->x(), dialog->buttons()[1]->x());
    EXPECT_GT(dialog->buttons()[1]->x(), dialog->buttons()[2]->x());
    dialog->close();
    test::spinEvents();
}


// The help on do-not-disturb gives its command on one line that is shown whole where the
// screen is wide enough, and can be selected and copied but not changed: broken over lines,
// it would not paste into a shell as one command.
TEST(AlertDialog, ACommandShowsWholeOnOneLineToCopy)
{
    const AlertRequest help = focusSettingsUnknown();
    EXPECT_EQ(help.text.find("gdbus"), std::string::npos) << "the command is not in the wrapped text";
    EXPECT_EQ(help.command,
        "gdbus call --session --dest com.tarnwelly.pet --object-path /com/tarnwelly/pet --method "
        "com.tarnwelly.pet.Focus.SetFocusSleep true");
    EXPECT_EQ(AlertRequest::fromValue(help.toValue()).command, help.command) << "carried to the host";

    AlertDialog* dialog = AlertDialog::show(help, [](const Value&) { });
    QLineEdit* command = dialog->command();
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->text().toStdString(), help.command);
    EXPECT_TRUE(command->isReadOnly());
    EXPECT_EQ(dialog->field(), nullptr);
    dialog->adjustSize();
    // The whole line, or as much as a screen narrower than it leaves room for.
    const int roomy = QGuiApplication::primaryScreen()->availableGeometry().width() - 2 * AlertDialog::screenMargin;
    EXPECT_GE(command->width(), std::min(command->fontMetrics().horizontalAdvance(command->text()), roomy));
    EXPECT_GT(command->width(), 600) << "wider than an alert's text";
    command->selectAll();
    command->copy();
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), help.command);
    dialog->close();
    test::spinEvents();

    AlertDialog* plain = AlertDialog::show({ "Backed up", "" }, [](const Value&) { });
    EXPECT_EQ(plain->command(), nullptr);
    plain->close();
    test::spinEvents();
}

}
}
