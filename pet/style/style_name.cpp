/*
 * Picks the name to show: any style but the custom one uses its label, and a custom name of blanks
 * counts as none.
 */
#include "pet/style/style_name.h"

#include <QString>

namespace pemmo::stylename {

std::string displayLabel(EyeStyle style, std::string_view customShapeName)
{
    if (style != EyeStyle::custom)
        return std::string(styleLabel(style));
    const QString name = QString::fromUtf8(customShapeName.data(), static_cast<qsizetype>(customShapeName.size())).trimmed();
    return name.isEmpty() ? std::string("Yours") : name.toStdString();
}

}
