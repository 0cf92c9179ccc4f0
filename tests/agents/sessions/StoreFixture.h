#pragma once
// A fresh object store with the chat classes in a temporary folder, and one
// context on it.
#include "persistence/ModelContext.h"
#include "persistence/ObjectStore.h"
#include "persistence/PersistedAgentSession.h"
#include "persistence/PersistedMessage.h"
#include "persistence/PersistedSession.h"
#include "persistence/PersistedWait.h"
#include <QTemporaryDir>
#include <QtTest>

struct StoreFixture {
    QTemporaryDir dir;
    std::unique_ptr<velmo::ObjectStore> store;
    std::unique_ptr<velmo::ModelContext> context;

    StoreFixture() { reopen(); }

    // Drops the context and the store and opens the same file again (a restart).
    void reopen()
    {
        context.reset();
        store.reset();
        auto opened = velmo::ObjectStore::open(dir.filePath("default.store"),
                                               {&velmo::PersistedSession::modelSchema(),
                                                &velmo::PersistedMessage::modelSchema(),
                                                &velmo::PersistedAgentSession::modelSchema(),
                                                &velmo::PersistedWait::modelSchema()});
        if (!opened)
            qFatal("store: %s", qPrintable(opened.error().description()));
        store = std::move(opened.value());
        context = std::make_unique<velmo::ModelContext>(*store);
    }
};
