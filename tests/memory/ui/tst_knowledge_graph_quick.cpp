// Runs the knowledge graph panel's Qt Quick tests over an empty store, a
// store of one entity and the inspector's sample store.
#include "InspectorSampleStore.h"
#include "memory/ui/KnowledgeGraphPanel.h"
#include "ui/theme/IconImageProvider.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_MemoryPlugin)

using namespace velmo;

// What the QML tests reach: a shown panel over one of three stores, a way
// to hold its layout still, and the sample's ids.
class GraphQuickFixture : public QObject {
    Q_OBJECT

public:
    GraphQuickFixture()
    {
        m_one.document(QStringLiteral("Alone"));
    }

    // `store`: "empty", "one" or "sample".
    Q_INVOKABLE QObject* makePanel(const QString& store)
    {
        auto* panel = new KnowledgeGraphPanel(nullptr, this);
        MemoryService* service = store == QLatin1String("empty") ? m_empty.service.get()
            : store == QLatin1String("one")                      ? m_one.service.get()
                                                                  : m_sample.f.service.get();
        panel->setService(service);
        panel->setShown(true);
        return panel;
    }
    // Stops the layout once it has stepped a while, so nodes stay where a click lands.
    Q_INVOKABLE bool holdStill(QObject* object)
    {
        auto* panel = qobject_cast<KnowledgeGraphPanel*>(object);
        if (panel->layout().publishedTick() < 30)
            return false;
        panel->setShown(false);
        return true;
    }
    Q_INVOKABLE QString id(const QString& name) const
    {
        const QHash<QString, QString> ids{{"plan", m_sample.plan}, {"scout", m_sample.scout}, {"notes", m_sample.notes}};
        return ids.value(name);
    }

private:
    test::MemoryServiceFixture m_empty;
    test::MemoryServiceFixture m_one;
    test::InspectorSampleStore m_sample;
};

class Setup : public QObject {
    Q_OBJECT
public slots:
    void qmlEngineAvailable(QQmlEngine* engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
        installIconProvider(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("fixture"), &m_fixture);
    }

private:
    GraphQuickFixture m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(knowledge_graph, Setup)

#include "tst_knowledge_graph_quick.moc"
