#include "app/CompileAhead.h"

#include "core/Log.h"

#include <QQmlComponent>

namespace velmo {

CompileAhead::CompileAhead(QQmlEngine& engine) : m_engine(engine) {}

CompileAhead::~CompileAhead() = default;

void CompileAhead::start(const QList<QUrl>& views)
{
    for (const QUrl& view : views) {
        auto* component = m_components.emplace_back(
            std::make_unique<QQmlComponent>(&m_engine, view, QQmlComponent::Asynchronous)).get();
        ++m_compiling;
        // A view the engine has compiled already is ready at once.
        if (!component->isLoading())
            finished(component);
        else
            QObject::connect(component, &QQmlComponent::statusChanged, component, [this, component] {
                if (!component->isLoading())
                    finished(component);
            });
    }
}

void CompileAhead::finished(QQmlComponent* component)
{
    QObject::disconnect(component, &QQmlComponent::statusChanged, nullptr, nullptr);
    if (component->isError()) {
        ++m_failed;
        logError(app) << QStringLiteral("panels: %1 does not compile: %2").arg(component->url().toString(), component->errorString());
    }
    if (--m_compiling == 0 && m_failed == 0)
        logInfo(app) << QStringLiteral("panels: views compiled ahead: %1").arg(m_components.size());
}

} // namespace velmo
