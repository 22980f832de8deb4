#pragma once

#include <QString>
#include <QtGlobal>
#include <memory>

// Parts of the program built as libraries of their own, modules, and loaded when the part
// is first used rather than with the program: the libraries behind a part that is off,
// or has not been used yet, then take no memory and no time at the start.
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

namespace pemmo {

// What a module makes through its entry point (a `T* (*)(Args...)`, whose result the
// caller owns): made at the first use and kept, or null when the module cannot be loaded,
// which the log says once, with `missing`.
template<typename T, typename... Args>
class ModuleMade {
public:
    ModuleMade(QString fileName, const char* entryName, const char* missing)
        : m_fileName(std::move(fileName))
        , m_entryName(entryName)
        , m_missing(missing)
    {
    }

    [[nodiscard]] T* get(Args... args)
    {
        if (!m_triedLoading) {
            m_triedLoading = true;
            using Make = T* (*)(Args...);
            if (const auto make = reinterpret_cast<Make>(moduleLibrary::entry(m_fileName, m_entryName)))
                m_made.reset(make(std::move(args)...));
            else
                qInfo("%s", m_missing);
        }
        return m_made.get();
    }
    // Made already: no module is loaded to answer.
    [[nodiscard]] T* made() const { return m_made.get(); }

private:
    QString m_fileName;
    const char* m_entryName;
    const char* m_missing;
    bool m_triedLoading = false;
    std::unique_ptr<T> m_made;
};

}
