// Shows the knowledge graph panel over the sample store and `extra` more
// documents in a loose web, for a look at it: knowledge_graph_preview [extra] [scale]
#include "InspectorSampleStore.h"
#include "memory/ui/KnowledgeGraphPanel.h"
#include "ui/theme/IconImageProvider.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_MemoryPlugin)

using namespace velmo;

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    test::InspectorSampleStore sample;
    const int extra = argc > 1 ? QString::fromUtf8(argv[1]).toInt() : 40;
    QStringList ids{sample.plan, sample.notes};
    for (int i = 0; i < extra; ++i) {
        const QString id = i % 5 == 0 ? sample.f.agent(QStringLiteral("agent-%1").arg(i))
                                      : sample.f.document(QStringLiteral("Document %1").arg(i));
        sample.f.relate(QStringLiteral("references"), id, ids[(i * 7) % ids.size()]);
        ids.append(id);
    }
    KnowledgeGraphPanel panel;
    panel.setService(sample.f.service.get());
    panel.selectNode(sample.plan);
    if (argc > 2)
        panel.setScale(QString::fromUtf8(argv[2]).toDouble());

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    installIconProvider(view.engine());
    view.setColor(Qt::black);
    view.setInitialProperties({{QStringLiteral("panel"), QVariant::fromValue(&panel)}});
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Velmo/Memory/KnowledgeGraphPanelView.qml")));
    view.resize(900, 600);
    view.show();
    panel.setShown(true);
    return app.exec();
}
