// Shows the memory inspector over a small sample store, for a look at it:
// memory_inspector_preview [entities|relations|transactions|ontology]
#include "InspectorSampleStore.h"
#include "memory/ui/MemoryInspectorPanel.h"
#include "ui/theme/IconImageProvider.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickView>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_MemoryPlugin)

using namespace velmo;

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    test::InspectorSampleStore sample;
    MemoryInspectorPanel panel;
    panel.setService(sample.f.service.get());
    const QString tab = argc > 1 ? QString::fromUtf8(argv[1]) : QString();
    const auto chosen = MemoryInspectorViewModel::tabFromRaw(tab.left(1).toUpper() + tab.mid(1));
    panel.viewModel()->setSelectedTab(chosen.value_or(MemoryInspectorViewModel::Tab::entities));
    panel.viewModel()->setSelectedEntityId(sample.plan);
    panel.viewModel()->setSelectedRelationId(sample.f.service->getRelations(sample.plan, MemoryService::RelationDirection::outgoing, false).first().id);
    panel.viewModel()->setSelectedTransactionId(sample.f.service->fetchTransactions(1).first().id);
    panel.ontologyTab()->selectType(false, QStringLiteral("document"));

    QQuickView view;
    view.engine()->addImportPath(QStringLiteral("qrc:/qt/qml"));
    installIconProvider(view.engine());
    view.setColor(Qt::black);
    view.setInitialProperties({{QStringLiteral("panel"), QVariant::fromValue(&panel)}});
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl(QStringLiteral("qrc:/qt/qml/Velmo/Memory/MemoryInspectorPanelView.qml")));
    view.resize(1000, 660);
    view.show();
    return app.exec();
}
