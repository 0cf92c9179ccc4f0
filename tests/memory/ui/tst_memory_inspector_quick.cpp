// Runs the memory inspector's Qt Quick tests over a sample store, with a
// loopback server that counts any request a view might make for markup.
#include "InspectorSampleStore.h"
#include "memory/ui/MemoryInspectorPanel.h"
#include "ui/theme/IconImageProvider.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QTcpServer>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_MemoryPlugin)

using namespace velmo;

// What the QML tests reach: a panel over the sample store, one without a
// service yet, and the loopback server's count of connections.
class InspectorQuickFixture : public QObject {
    Q_OBJECT
    Q_PROPERTY(int requests READ requests CONSTANT)

public:
    InspectorQuickFixture()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            ++m_requests;
            delete m_server.nextPendingConnection();
        });
        m_sample = std::make_unique<test::InspectorSampleStore>(
            QStringLiteral("<img src=http://127.0.0.1:%1/x>").arg(m_server.serverPort()));
    }

    int requests() const { return m_requests; }
    Q_INVOKABLE QObject* makePanel(bool withService)
    {
        auto* panel = new MemoryInspectorPanel(nullptr, this);
        if (withService)
            panel->setService(m_sample->f.service.get());
        return panel;
    }
    Q_INVOKABLE void attachService(QObject* panel)
    {
        qobject_cast<MemoryInspectorPanel*>(panel)->setService(m_sample->f.service.get());
    }
    // Lists are read on a worker: true once every answer asked for is shown.
    Q_INVOKABLE bool settled(QObject* panel) const { return !qobject_cast<MemoryInspectorPanel*>(panel)->busy(); }
    Q_INVOKABLE QString id(const QString& name) const
    {
        const auto& s = *m_sample;
        const QHash<QString, QString> ids{{"plan", s.plan}, {"notes", s.notes}, {"gone", s.gone}, {"html", s.html}};
        return ids.value(name);
    }
    Q_INVOKABLE int serverRequests() const { return m_requests; }

private:
    QTcpServer m_server;
    int m_requests = 0;
    std::unique_ptr<test::InspectorSampleStore> m_sample;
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
    InspectorQuickFixture m_fixture;
};

QUICK_TEST_MAIN_WITH_SETUP(memory_inspector, Setup)

#include "tst_memory_inspector_quick.moc"
