#include "../store/MemoryServiceFixture.h"
#include "memory/ui/MemoryInspectorViewModel.h"
#include "memory/ui/MemoryOntologyTab.h"
#include "memory/ui/MemoryTypeColors.h"

#include <QtTest>

using namespace velmo;
using velmo::test::MemoryServiceFixture;

class MemoryOntologyTabTest : public QObject {
    Q_OBJECT
private slots:
    void shapeText_data()
    {
        QTest::addColumn<AttributeShape>("shape");
        QTest::addColumn<QString>("text");
        const auto integer = AttributeShape::scalar(AttributePrimitive::integer);
        QTest::newRow("scalar") << AttributeShape::scalar(AttributePrimitive::markdown) << "markdown";
        QTest::newRow("nested arrays") << AttributeShape::array(AttributeShape::array(integer)) << "array<array<integer>>";
        QTest::newRow("object fields sorted")
            << AttributeShape::array(AttributeShape::object({{QStringLiteral("b"), integer}, {QStringLiteral("a"), integer}}))
            << "array<object{a, b}>";
        QTest::newRow("empty object") << AttributeShape::object({}) << "object{}";
        QTest::newRow("empty enum") << AttributeShape::enumeration({}) << "enum()";
        QTest::newRow("enum") << AttributeShape::enumeration({QStringLiteral("x"), QStringLiteral("y")}) << "enum(x | y)";
        QTest::newRow("reference") << AttributeShape::array(AttributeShape::reference(QStringLiteral("person")))
                                   << "array<reference<person>>";
    }
    void shapeText()
    {
        QFETCH(AttributeShape, shape);
        QFETCH(QString, text);
        QCOMPARE(attributeShapeText(shape), text);
    }

    void layersTypesAndDetail()
    {
        MemoryServiceFixture f;
        MemoryInspectorViewModel viewModel;
        MemoryTypeColors colors;
        colors.setService(f.service.get(), std::make_shared<MemoryStoreReader>(*f.service));
        QTRY_VERIFY(!colors.busy());
        MemoryOntologyTab tab(&viewModel, &colors);
        tab.setService(f.service.get());
        QCOMPARE(tab.currentLayerId(), MemoryOntologyTab::kEffectiveId);
        const QStringList layers = tab.layerOptions()->keys();
        QCOMPARE(layers.first(), MemoryOntologyTab::kEffectiveId);
        QCOMPARE(layers.value(1), QStringLiteral("builtin"));
        QVERIFY(tab.types()->indexOf(QStringLiteral("entity:agent")) >= 0);
        QCOMPARE(tab.types()->value(tab.types()->indexOf(QStringLiteral("entity:agent")), QStringLiteral("typeColor")).value<QColor>(),
                 colors.color(QStringLiteral("agent")));

        tab.selectType(false, QStringLiteral("agent"));
        QVERIFY(tab.detail()->found());
        QVERIFY(tab.detail()->schema()->count() >= 3);
        QVERIFY(tab.detail()->attributesTitle().startsWith(QStringLiteral("Attributes (")));

        tab.selectType(true, QStringLiteral("no_such_relation"));
        QVERIFY(tab.detail()->selected());
        QVERIFY(!tab.detail()->found());
        QCOMPARE(tab.detail()->notFoundLead(), QStringLiteral("Relation type "));

        tab.selectLayer(QStringLiteral("builtin"));
        QVERIFY(!tab.detail()->selected());
        QVERIFY(tab.selectedTypeKey().isEmpty());
    }

    void failedReloadKeepsTheLastLayers()
    {
        MemoryServiceFixture f;
        MemoryInspectorViewModel viewModel;
        MemoryTypeColors colors;
        MemoryOntologyTab tab(&viewModel, &colors);
        tab.setService(f.service.get());
        const int shownTypes = tab.types()->count();
        QVERIFY(shownTypes > 0);
        QVERIFY(f.exec(QStringLiteral("UPDATE \"MemoryOntologyRecord\" SET \"contentJSON\" = x'7b7b'")));
        viewModel.refresh();
        QCOMPARE(tab.types()->count(), shownTypes);
        QVERIFY(tab.hasOntology());
        QVERIFY(tab.loadError().startsWith(QStringLiteral("Failed to load ontology: ")));
    }

    void firstFailedLoadShowsTheError()
    {
        MemoryServiceFixture f;
        QVERIFY(f.exec(QStringLiteral("UPDATE \"MemoryOntologyRecord\" SET \"contentJSON\" = x'7b7b'")));
        MemoryInspectorViewModel viewModel;
        MemoryTypeColors colors;
        MemoryOntologyTab tab(&viewModel, &colors);
        tab.setService(f.service.get());
        QVERIFY(!tab.hasOntology());
        QCOMPARE(tab.layerOptions()->keys(), QStringList{MemoryOntologyTab::kEffectiveId});
        QVERIFY(!tab.loadError().isEmpty());
    }
};

QTEST_GUILESS_MAIN(MemoryOntologyTabTest)
#include "tst_memory_ontology_tab.moc"
