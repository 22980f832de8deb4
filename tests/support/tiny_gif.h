#pragma once

#include "toolkit/gif_writer.h"

#include <QByteArray>

#include <vector>

namespace pemmo::test {

// A small real GIF of one grey 8 by 8 frame, for whatever has to decode a clip.
inline QByteArray tinyGif()
{
    const std::vector<QByteArray> frames { QByteArray(8 * 8 * 4, char(120)) };
    return writeLoopingGif(frames, GifLook { .width = 8, .height = 8, .frameMs = 67 }).value();
}

}
