#include "host/alert_dialog.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace pemmo {

namespace {

// A line edit's frame and the room its style keeps around the text.
constexpr int commandPadding = 12;

}

AlertDialog::AlertDialog(const AlertRequest& request, Answer answer)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowStaysOnTopHint)
    , m_answer(std::move(answer))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(QStringLiteral("Pemmo"));
    auto* layout = new QVBoxLayout(this);
    // Sized to what it holds and not resizable, as an alert is: a window manager then
    // draws no resize handle under it (openbox's shows as a stray line) and offers no
    // maximize button.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Titles and texts carry what friends wrote (names, refusals): shown as they stand,
    // never read as markup.
    auto* title = new QLabel(QString::fromStdString(request.title), this);
    title->setTextFormat(Qt::PlainText);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    title->setWordWrap(true);
    // A short alert ("Backed up") stays wide enough for the window manager to show its title.
    title->setMinimumWidth(fieldWidth);
    layout->addWidget(title);
    if (!request.text.empty()) {
        auto* text = new QLabel(QString::fromStdString(request.text), this);
        text->setTextFormat(Qt::PlainText);
        text->setWordWrap(true);
        layout->addWidget(text);
    }
    if (!request.command.empty()) {
        // One line, as a shell takes it, wide enough for the whole command where the
        // screen allows: broken over lines it would not paste as one.
        m_command = new QLineEdit(QString::fromStdString(request.command), this);
        m_command->setReadOnly(true);
        const QMargins margins = m_command->textMargins() + m_command->contentsMargins();
        const int wanted = m_command->fontMetrics().horizontalAdvance(m_command->text()) + margins.left()
            + margins.right() + commandPadding;
        const QScreen* screen = QGuiApplication::primaryScreen();
        const int widest = screen ? screen->availableGeometry().width() - 2 * screenMargin : wanted;
        m_command->setMinimumWidth(std::max(fieldWidth, std::min(wanted, widest)));
        m_command->setCursorPosition(0);
        layout->addWidget(m_command);
    }
    if (request.input) {
        m_field = new QLineEdit(this);
        m_field->setFixedSize(fieldWidth, fieldHeight);
        m_field->setPlaceholderText(QString::fromStdString(request.placeholder));
        layout->addWidget(m_field);
    }
    // The first button is the default and sits rightmost, the others to its left.
    auto* row = new QHBoxLayout;
    row->addStretch();
    const std::vector<std::string> labels = request.buttons.empty() ? std::vector<std::string> { "OK" } : request.buttons;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        auto* button = new QPushButton(QString::fromStdString(labels[i]), this);
        const int index = static_cast<int>(i);
        connect(button, &QPushButton::clicked, this, [this, index] { choose(index); });
        row->insertWidget(1, button);
        m_buttons.push_back(button);
    }
    m_buttons.front()->setDefault(true);
    layout->addLayout(row);
    if (m_field)
        m_field->setFocus();
    // Closing the window or pressing Escape answers as the last button.
    connect(this, &QDialog::rejected, this, [this] { choose(static_cast<int>(m_buttons.size()) - 1); });
}

AlertDialog* AlertDialog::show(const AlertRequest& request, Answer answer)
{
    auto* dialog = new AlertDialog(request, std::move(answer));
    dialog->QDialog::show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

void AlertDialog::choose(int index)
{
    if (!m_answer)
        return;
    const Answer answer = std::exchange(m_answer, {});
    if (m_field)
        answer(index == 0 ? Value(m_field->text().toStdString()) : Value());
    else
        answer(static_cast<std::int64_t>(index));
    close();
}

}
