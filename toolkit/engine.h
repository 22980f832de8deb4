#pragma once

#include "toolkit/binary_messenger.h"
#include "toolkit/result.h"

#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pemmo {

// The UI program's named entry points: the desk, the panel window and the GIF maker.
enum class EntryPoint : std::uint8_t { main, panelMain, gifMain };

std::string_view entryPointName(EntryPoint entryPoint);
[[nodiscard]] std::optional<EntryPoint> entryPointNamed(std::string_view name);

class Engine;

// Builds the engine's root view; the engine lends its messenger and arguments.
using EntryPointFunction = std::function<std::unique_ptr<QWidget>(Engine& engine)>;

// The entry points a program offers, filled in once by the program and passed to whoever starts engines.
class EntryPoints {
public:
    EntryPoints& set(EntryPoint entryPoint, EntryPointFunction function);
    // Null when the program does not offer it.
    const EntryPointFunction* find(EntryPoint entryPoint) const;

private:
    std::array<EntryPointFunction, 3> m_functions;
};

// One running instance of the UI program: which entry point it runs, with which
// arguments, and the messenger its channels speak to the host through.
class Engine {
public:
    Engine(EntryPoint entryPoint, std::vector<std::string> arguments, BinaryMessenger& messenger);
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    EntryPoint entryPoint() const { return m_entryPoint; }
    const std::vector<std::string>& arguments() const { return m_arguments; }
    BinaryMessenger& messenger() const { return m_messenger; }

    // Runs the entry point and hands back its root view; the messenger must outlive the view.
    [[nodiscard]] Result<std::unique_ptr<QWidget>> run(const EntryPoints& entryPoints);

private:
    EntryPoint m_entryPoint;
    std::vector<std::string> m_arguments;
    BinaryMessenger& m_messenger;
};

}
