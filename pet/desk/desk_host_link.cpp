/*
 * Passes the desk pet's requests to the host through a borrowed channel, which must outlive this
 * object. Most calls are forwarded directly with their failures ignored; the hot area alone is
 * filtered against the last one sent, so small movements cost no message.
 */
#include "pet/desk/desk_host_link.h"

#include "pet/sound/sounds.h"

#include <algorithm>
#include <cmath>

namespace pemmo {

DeskHostLink::DeskHostLink(DeskChannel& channel)
    : m_channel(channel)
{
}

void DeskHostLink::listen(DeskChannel::HostHandlers handlers)
{
    m_channel.setHostHandlers(std::move(handlers));
}

void DeskHostLink::playSoundsThrough(Sounds& sounds)
{
    sounds.playThrough(m_channel);
}

bool DeskHostLink::hotMoved(const DeskRect& hot, const DeskRect& sent)
{
    // The negated comparison makes a NaN count as moved. Far edges are compared, not sizes: x from
    // 10 to 10.6 and width from 50 to 50.6 shift the right edge by 1.2, which counts.
    const auto apart = [](double a, double b) { return !(std::abs(a - b) < 1); };
    return apart(hot.x, sent.x) || apart(hot.y, sent.y) || apart(hot.x + hot.w, sent.x + sent.w)
        || apart(hot.y + hot.h, sent.y + sent.h);
}

bool DeskHostLink::tellHot(const HotArea& hot)
{
    const bool shapeMoved = hot.shape.size() != m_hotSent.shape.size()
        || !std::ranges::equal(hot.shape, m_hotSent.shape, [](const DeskRect& a, const DeskRect& b) { return !hotMoved(a, b); });
    if (!hotMoved(hot.rect, m_hotSent.rect) && !shapeMoved)
        return false;
    // Recorded only when sending, so slow drift adds up until it reaches a point.
    m_hotSent.rect = hot.rect;
    m_hotSent.shape.assign(hot.shape.begin(), hot.shape.end());
    m_channel.hot(hot, [](const std::optional<Failure>&) {});
    return true;
}

void DeskHostLink::requestWindow(const DeskRect& frame, std::function<void()> done)
{
    m_channel.window(frame, [done = std::move(done)](const std::optional<Failure>&) {
        if (done)
            done();
    });
}

void DeskHostLink::askScreens(DeskChannel::Answer<std::vector<DeskRect>> answer)
{
    m_channel.screens(std::move(answer));
}

void DeskHostLink::sendFace(QByteArray png)
{
    m_channel.menuFace(Bytes(png.begin(), png.end()), [](const std::optional<Failure>&) {});
}

void DeskHostLink::openPanel(const OpenPanel& panel)
{
    m_channel.openPanel(panel, [](const std::optional<Failure>&) {});
}

void DeskHostLink::openShare()
{
    m_channel.openShare([](const std::optional<Failure>&) {});
}

}
