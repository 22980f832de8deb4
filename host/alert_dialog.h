#pragma once

#include "pet/host_link/host_messages.h"
#include "toolkit/value.h"

#include <QDialog>
#include <functional>
#include <vector>

class QLineEdit;
class QPushButton;

namespace pemmo {

// The pet's question to the user: a title, a text, its buttons in order (the first is
// the default) and, when asked for, a text field. Modal for the whole program, in
// front of other windows, but it does not block the caller: the answer comes later.
class AlertDialog : public QDialog {
    Q_OBJECT
public:
    // The answer: with a text field, its text when the first button was chosen and null
    // otherwise; without one, the chosen button's index. Closing the window without a
    // button counts as the last button (the usual "Cancel").
    using Answer = std::function<void(const Value& reply)>;

    // Shows the alert; it deletes itself once answered.
    static AlertDialog* show(const AlertRequest& request, Answer answer);

    const std::vector<QPushButton*>& buttons() const { return m_buttons; }
    // Null without a text field.
    QLineEdit* field() const { return m_field; }
    // The command to copy, on one line that can be selected but not changed; null without one.
    QLineEdit* command() const { return m_command; }

    // The text field's width, and the least width of what an alert says.
    static constexpr int fieldWidth = 220;
    static constexpr int fieldHeight = 24;
    // The room a command's line leaves on either side of the screen when it is wider.
    static constexpr int screenMargin = 40;

private:
    AlertDialog(const AlertRequest& request, Answer answer);
    void choose(int index);

    std::vector<QPushButton*> m_buttons;
    QLineEdit* m_field = nullptr;
    QLineEdit* m_command = nullptr;
    Answer m_answer;
};

}
