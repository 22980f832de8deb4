#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

class QPushButton;

namespace pemmo {

// The desktop widget: a small window with the pet's picture over one button, "Show /
// Hide", which toggles the pet. It knows nothing of the pet's state, and its picture
// never changes.
class WidgetWindow : public QWidget {
    Q_OBJECT
public:
    // `picture` is the pet's; a null image leaves the picture out. `toggle` runs on each press.
    WidgetWindow(const QImage& picture, std::function<void()> toggle, QWidget* parent = nullptr);

    QPushButton& button() { return *m_button; }

    // The part of an image that is not transparent, scaled to fit `maxHeight` at its own
    // aspect ratio; null for a null or fully transparent image.
    static QImage fitted(const QImage& picture, int maxHeight);

private:
    QPushButton* m_button = nullptr;
    std::function<void()> m_toggle;
};

}
