#pragma once

#include "toolkit/engine.h"

#include <QStringList>
#include <functional>
#include <optional>

namespace pemmo {

// The child's side of a child engine. When the command line is `<program> --engine NAME
// [arguments...]`, connects to the parent, runs that entry point as this process's only
// engine, shows its root view as a top-level window and runs the event loop until the
// window closes or the parent goes away; returns the exit code (2 for a bad command line,
// 3 when the parent cannot be reached, 4 when the entry point made no view). Returns nothing for any
// other command line, so main() carries on as the host. Needs the QApplication made first:
//
//     QApplication app(argc, argv);
//     const EntryPoints entryPoints = ...;   // filled in by the UI program
//     if (const std::optional<int> code = runEngineFromCommandLine(app.arguments(), entryPoints))
//         return *code;
//
// The program may frame the window before it shows (its title, size and place).
using WindowFraming = std::function<void(QWidget& window, const Engine& engine)>;
[[nodiscard]] std::optional<int> runEngineFromCommandLine(
    const QStringList& commandLine, const EntryPoints& entryPoints, const WindowFraming& frame = {});

}
