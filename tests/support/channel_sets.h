#pragma once

#include "pet/core/channel.h"

#include <initializer_list>

namespace pemmo::test {

// The set holding exactly these channels.
inline ChannelSet channelSetOf(std::initializer_list<Channel> channels)
{
    ChannelSet set;
    for (const Channel channel : channels)
        set.set(indexOf(channel));
    return set;
}

// Every channel but these.
inline ChannelSet channelsWithout(std::initializer_list<Channel> missing)
{
    return ~channelSetOf(missing);
}

}
