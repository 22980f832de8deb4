/*
 * Locates the modules and looks up their entry points.
 */
#include "toolkit/module_library.h"

#include "toolkit/build_paths.h"
#include "toolkit/installed_path.h"

#include <QLibrary>

namespace pemmo::moduleLibrary {

QString folder()
{
    return installedPath(QStringLiteral(PEMMO_MODULE_DIR_FROM_PROGRAM), QStringLiteral(PEMMO_MODULE_BUILD_DIR));
}

QFunctionPointer entry(const QString& fileName, const char* symbol)
{
    // Destroying this local QLibrary does not unload the module, so the returned pointer outlives
    // it.
    QLibrary library(folder() + QLatin1Char('/') + fileName);
    // Binds all symbols during the load, so an unresolved one fails here, not at a later call.
    library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library.load()) {
        qWarning("Module %s is not available: %s", qPrintable(fileName), qPrintable(library.errorString()));
        return nullptr;
    }
    const QFunctionPointer found = library.resolve(symbol);
    if (!found)
        qWarning("Module %s has no entry point %s", qPrintable(fileName), symbol);
    return found;
}

}
