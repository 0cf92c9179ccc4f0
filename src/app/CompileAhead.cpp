#include "app/CompileAhead.h"

#include "core/Log.h"

#include <QQmlComponent>

namespace velmo {

CompileAhead::CompileAhead(QQmlEngine& engine) : m_engine(engine) {}

CompileAhead::~CompileAhead() = default;

void CompileAhead::start(const QList<QUrl>& views)
{
    m_compiling += int(views.size());
    const size_t first = m_components.size();
    for (const QUrl& view : views) {
        auto* component = m_components.emplace_back(
            std::make_unique<QQmlComponent>(&m_engine, view, QQmlComponent::Asynchronous)).get();
        QObject::connect(component, &QQmlComponent::statusChanged, component, [this, component] {
            if (!component->isLoading())
                finished(component);
        });
    }
    // A view the engine had compiled already is ready at once; looked at once
    // all are started, so the count covers every one of them.
    for (size_t i = first; i < m_components.size(); ++i)
        if (!m_components[i]->isLoading())
            finished(m_components[i].get());
}

void CompileAhead::finished(QQmlComponent* component)
{
    // A view can finish while a later one is started, and start() then finds it done.
    if (m_finished.contains(component))
        return;
    m_finished.insert(component);
    QObject::disconnect(component, &QQmlComponent::statusChanged, nullptr, nullptr);
    if (component->isError()) {
        ++m_failed;
        logError(app) << QStringLiteral("panels: %1 does not compile: %2")
                             .arg(component->url().toString(), component->errorString());
    }
    if (--m_compiling == 0 && m_failed == 0)
        logInfo(app) << QStringLiteral("panels: views compiled ahead: %1").arg(m_components.size());
}

} // namespace velmo
