#include "toolkit/in_process_engine.h"

namespace pemmo {

InProcessEngine::InProcessEngine(EntryPoint entryPoint, std::vector<std::string> arguments, QObject* parent)
    : QObject(parent)
    , m_engine(entryPoint, std::move(arguments), m_link.engine())
{
}

InProcessEngine::~InProcessEngine()
{
    // The view goes first, while the messenger its channels use still exists. reset()
    // clears the pointer before deleting, so the destroyed handler below sees nothing to release.
    m_rootView.reset();
}

Result<QWidget*> InProcessEngine::start(const EntryPoints& entryPoints)
{
    if (m_rootView)
        return Failure { "started", "the engine is already running" };
    Result<std::unique_ptr<QWidget>> view = m_engine.run(entryPoints);
    if (!view)
        return view.failure();
    m_rootView = std::move(view).value();
    // Embedding gives the view a widget parent, which may delete it before this engine goes.
    connect(m_rootView.get(), &QObject::destroyed, this, [this] { static_cast<void>(m_rootView.release()); });
    return m_rootView.get();
}

}
