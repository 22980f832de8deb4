/*
 * Translates entry points to and from their names, and runs the one an engine was made for. The
 * EntryPoint values index both the name table and the function table, so a new value needs a name
 * at the same position and room in both arrays.
 */
#include "toolkit/engine.h"

namespace pemmo {

namespace {

constexpr std::array<std::string_view, 3> entryPointNames = { "main", "panelMain", "gifMain" };

}

std::string_view entryPointName(EntryPoint entryPoint)
{
    return entryPointNames[static_cast<std::size_t>(entryPoint)];
}

std::optional<EntryPoint> entryPointNamed(std::string_view name)
{
    for (std::size_t i = 0; i < entryPointNames.size(); ++i) {
        if (entryPointNames[i] == name)
            return static_cast<EntryPoint>(i);
    }
    return std::nullopt;
}

EntryPoints& EntryPoints::set(EntryPoint entryPoint, EntryPointFunction function)
{
    m_functions[static_cast<std::size_t>(entryPoint)] = std::move(function);
    return *this;
}

// An empty std::function tests false, which marks a slot as not offered. The pointer leads into
// this object and lasts no longer than it.
const EntryPointFunction* EntryPoints::find(EntryPoint entryPoint) const
{
    const EntryPointFunction& function = m_functions[static_cast<std::size_t>(entryPoint)];
    return function ? &function : nullptr;
}

Engine::Engine(EntryPoint entryPoint, std::vector<std::string> arguments, BinaryMessenger& messenger)
    : m_entryPoint(entryPoint)
    , m_arguments(std::move(arguments))
    , m_messenger(messenger)
{
}

// A missing entry point and a null view both come back as a Failure, so success means a non-null
// view.
Result<std::unique_ptr<QWidget>> Engine::run(const EntryPoints& entryPoints)
{
    const std::string name(entryPointName(m_entryPoint));
    const EntryPointFunction* const function = entryPoints.find(m_entryPoint);
    if (!function)
        return Failure { "no entry point", "the program has no entry point " + name };
    std::unique_ptr<QWidget> view = (*function)(*this);
    if (!view)
        return Failure { "no view", "the entry point " + name + " made no root view" };
    return view;
}

}
