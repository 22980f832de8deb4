/*
 * Converts UTF-8 views by their explicit length, so no terminating zero is needed, and builds
 * word-wrapped labels owned by their parent, if given.
 */
#include "pet/ui/labels.h"

#include <QLabel>

namespace pemmo {

QString qtext(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QLabel* panelLabel(const QString& text, int pixels, bool bold, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setPixelSize(pixels);
    font.setBold(bold);
    label->setFont(font);
    label->setWordWrap(true);
    return label;
}

}
