#pragma once

#include <QString>
#include <QtGlobal>

// Parts of the host built as libraries of their own, modules, and loaded when the part
// starts rather than with the program: the libraries behind a part that is off, or has
// not started yet, then take no memory.
namespace pemmo::moduleLibrary {

// Where the modules are: the program's private library folder, or the build tree's
// modules folder when the program runs from the build tree.
[[nodiscard]] QString folder();

// The entry point `symbol` of the module `fileName` in `folder()`, which is loaded first;
// null, and one log line saying why, when the module or its entry point cannot be found.
// A module stays loaded for the rest of the run: the libraries it brings (GLib's among
// them) cannot be unloaded safely.
[[nodiscard]] QFunctionPointer entry(const QString& fileName, const char* symbol);

}
