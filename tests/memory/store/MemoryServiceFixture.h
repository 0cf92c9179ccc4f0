#pragma once
// A memory service on a real store file in a temporary folder, bootstrapped
// with the built-in core ontology.
#include "memory/store/MemoryModels.h"
#include "memory/store/MemoryService.h"
#include "persistence/ObjectStore.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

namespace velmo::test {

struct MemoryServiceFixture {
    QTemporaryDir folder;
    std::unique_ptr<ObjectStore> store;
    std::unique_ptr<MemoryService> service;
    MemoryWriteContext context{QStringLiteral("dept/scout"), QStringLiteral("thread-1")};

    MemoryServiceFixture() { open(); }

    void open()
    {
        service.reset();
        store.reset();
        auto opened = ObjectStore::open(folder.filePath(QStringLiteral("default.store")), memoryModelSchemas());
        QVERIFY2(opened.ok(), "store opens");
        store = std::move(opened.value());
        service = std::make_unique<MemoryService>(store->mainContext());
        const auto failure = service->bootstrap();
        QVERIFY2(!failure, failure ? qPrintable(failure->description()) : "");
    }

    int rowCount(const QString& table) const
    {
        QSqlQuery query(store->database());
        query.exec(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table));
        return query.next() ? query.value(0).toInt() : -1;
    }

    bool exec(const QString& sql) const
    {
        QSqlQuery query(store->database());
        return query.exec(sql);
    }

    // Every insert into the table fails from now on, as a full disk would.
    void failInsertsInto(const QString& table) const
    {
        QVERIFY(exec(QStringLiteral("CREATE TRIGGER fail_%1 BEFORE INSERT ON \"%1\" BEGIN "
                                    "SELECT RAISE(ABORT, 'disk full'); END")
                         .arg(table)));
    }

    QString agent(const QString& agentId)
    {
        const auto result = service->registerEntity(QStringLiteral("agent"),
                                                    {{QStringLiteral("agent_id"), agentId}}, {}, std::nullopt, context);
        return result.isOk() ? result.id : QString();
    }

    QString document(const QString& title, const QStringList& labels = {})
    {
        const auto result = service->registerEntity(QStringLiteral("document"), {{QStringLiteral("title"), title}},
                                                    labels, std::nullopt, context);
        return result.isOk() ? result.id : QString();
    }

    QString relate(const QString& type, const QString& source, const QString& target)
    {
        const auto result = service->registerRelation(type, source, target, std::nullopt, {}, context);
        return result.isOk() ? result.id : QString();
    }
};

} // namespace velmo::test
