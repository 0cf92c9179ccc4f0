#pragma once
// A memory service on a real store file in a temporary folder, bootstrapped
// with the built-in core ontology.
#include "memory/store/MemoryModels.h"
#include "memory/store/MemoryService.h"
#include "persistence/ObjectStore.h"

#include <QTemporaryDir>
#include <QtTest>
#include <memory>

namespace velmo::test {

struct MemoryStoreFixture {
    QTemporaryDir folder;
    std::unique_ptr<ObjectStore> store;
    std::unique_ptr<MemoryService> service;

    bool open()
    {
        auto opened = ObjectStore::open(folder.filePath(QStringLiteral("default.store")), memoryModelSchemas());
        if (!opened.ok())
            return false;
        store = std::move(opened.value());
        service = std::make_unique<MemoryService>(store->mainContext());
        return !service->bootstrap();
    }

    int transactionCount() const { return int(service->fetchTransactions().size()); }
};

} // namespace velmo::test
