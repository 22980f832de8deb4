#pragma once

#include <QString>

#include <string_view>

class QLabel;
class QWidget;

namespace pemmo {

// A UTF-8 text of the program as a Qt string.
[[nodiscard]] QString qtext(std::string_view text);
// A wrapping label of the panels at a pixel size, bold or not.
QLabel* panelLabel(const QString& text, int pixels, bool bold, QWidget* parent);

}
