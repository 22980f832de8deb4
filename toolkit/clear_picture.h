#pragma once

#include <QImage>
#include <QSize>

namespace pemmo {

// A premultiplied ARGB32 picture of `size` whose pixels are all transparent, without
// writing them: the memory comes zeroed from the system, and its pages cost nothing until
// something is drawn on them. A large picture of which a small part is ever drawn (a
// window's, where a pet covers a corner) then takes neither the time to clear all of it
// nor the memory. Copies share the pixels, as QImage's do.
[[nodiscard]] QImage clearPicture(QSize size);

}
