#pragma once

#include <optional>
#include <span>
#include <string>

namespace pemmo {

// Why a program cannot reach its X display ("no X display (DISPLAY is not set)", "cannot
// open the X display ":7""), said before Qt tries, since Qt aborts a program whose
// platform does not start; nothing when it can, or when the program was asked to run on
// another platform or on a display of the command line.
[[nodiscard]] std::optional<std::string> x11DisplayProblem(std::span<char* const> arguments);

// The accessibility bus's address the X display keeps on its root window (AT_SPI_BUS),
// where the toolkit's accessibility bridge looks when the environment names none; nothing
// when it keeps none or the program runs on another platform.
[[nodiscard]] std::optional<std::string> x11AccessibilityBus();

}
