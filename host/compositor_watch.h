#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>

#include <cstdint>

namespace pemmo {

// Whether a compositing manager runs on the X display (someone owns the _NET_WM_CM_Sn
// selection of the default screen), and when one starts or stops. Without one, a
// translucent window shows black where it is transparent. Off X11 it reports compositing.
class CompositorWatch : public QObject, public QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit CompositorWatch(QObject* parent = nullptr);
    ~CompositorWatch() override;

    [[nodiscard]] bool isCompositing() const { return m_compositing; }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

signals:
    void compositingChanged(bool compositing);

private:
    void check();

    std::uint32_t m_selection = 0; // the atom of _NET_WM_CM_Sn
    std::uint8_t m_xfixesEvent = 0; // first event code of XFixes; 0 without it
    bool m_compositing = true;
};

}
