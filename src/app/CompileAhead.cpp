#include "app/CompileAhead.h"

#include "core/Log.h"

#include <QQmlComponent>

#include <algorithm>

namespace velmo {

CompileAhead::CompileAhead(QQmlEngine& engine) : m_engine(engine) {}

CompileAhead::~CompileAhead() = default;

void CompileAhead::start(const QList<QUrl>& views)
{
    m_reported = false;
    for (const QUrl& view : views) {
        auto* component = m_components.emplace_back(
            std::make_unique<QQmlComponent>(&m_engine, view, QQmlComponent::Asynchronous)).get();
        QObject::connect(component, &QQmlComponent::statusChanged, component, [this] { reportWhenDone(); });
    }
    // Views the engine had compiled already are ready at once.
    reportWhenDone();
}

void CompileAhead::reportWhenDone()
{
    const auto loading = [](const auto& component) { return component->isLoading(); };
    if (m_reported || std::any_of(m_components.cbegin(), m_components.cend(), loading))
        return;
    m_reported = true;
    bool failed = false;
    for (const auto& component : m_components) {
        if (!component->isError())
            continue;
        failed = true;
        logError(app) << QStringLiteral("panels: %1 does not compile: %2")
                             .arg(component->url().toString(), component->errorString());
    }
    if (!failed)
        logInfo(app) << QStringLiteral("panels: views compiled ahead: %1").arg(m_components.size());
}

} // namespace velmo
