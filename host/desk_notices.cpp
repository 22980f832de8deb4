/*
 * Turns each host event into one method call on the desk channel, converting the argument to a
 * channel value first and keeping nothing between calls but the channel itself.
 */
#include "host/desk_notices.h"

namespace pemmo {

DeskNotices::DeskNotices(BinaryMessenger& engine)
    : m_channel(hostChannel::desk, engine)
{
}

void DeskNotices::mouse(const DeskPoint& cursor) const
{
    m_channel.invokeMethod(deskNotice::mouse, cursor.toValue());
}

void DeskNotices::screens(const std::vector<DeskRect>& screens) const
{
    m_channel.invokeMethod(deskNotice::screens, screenListValue(screens));
}

void DeskNotices::shown(bool isShown) const
{
    m_channel.invokeMethod(deskNotice::shown, isShown);
}

void DeskNotices::fetch() const
{
    m_channel.invokeMethod(deskNotice::fetch);
}

void DeskNotices::tab(const TabReport& report, std::function<void(bool isFeed)> isFeed) const
{
    // An empty callback is not wrapped, since calling it when a reply came would throw.
    if (!isFeed) {
        m_channel.invokeMethod(deskNotice::tab, report.toValue());
        return;
    }
    // A failed call and a reply that is not a bool both reach the callback as false, so it need
    // not tell them apart.
    m_channel.invokeMethod(deskNotice::tab, report.toValue(), [isFeed = std::move(isFeed)](const MethodReply& reply) {
        isFeed(reply.isSuccess() && reply.value.boolOr(false));
    });
}

void DeskNotices::fromPanel(const PanelMessage& message) const
{
    m_channel.invokeMethod(deskNotice::fromPanel, message.toValue());
}

void DeskNotices::slider(const SliderMove& move) const
{
    m_channel.invokeMethod(deskNotice::slider, move.toValue());
}

}
