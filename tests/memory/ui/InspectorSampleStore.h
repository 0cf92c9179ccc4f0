#pragma once
// A small memory store for the inspector's views: agents, documents (one
// updated, one soft-deleted, one with an HTML-looking title), relations
// (one from an entity to itself) and a rejected write.
#include "../store/MemoryServiceFixture.h"

namespace velmo::test {

struct InspectorSampleStore {
    MemoryServiceFixture f;
    QString scout, writer, plan, notes, gone, html;

    // `htmlTitle` is the title of the document whose title looks like markup.
    explicit InspectorSampleStore(const QString& htmlTitle = QStringLiteral("<img src=http://127.0.0.1:9/x>"))
    {
        scout = f.agent(QStringLiteral("scout"));
        writer = f.agent(QStringLiteral("writer"));
        plan = f.document(QStringLiteral("Launch plan"), {QStringLiteral("alpha-team"), QStringLiteral("q3")});
        notes = f.document(QStringLiteral("Meeting notes"));
        gone = f.document(QStringLiteral("Old draft"));
        html = f.document(htmlTitle);
        f.relate(QStringLiteral("authored_by"), plan, scout);
        f.relate(QStringLiteral("authored_by"), notes, writer);
        f.relate(QStringLiteral("references"), plan, notes);
        f.relate(QStringLiteral("references"), plan, plan);
        f.service->updateEntity(plan, {{QStringLiteral("title"), QStringLiteral("Launch plan v2")}}, f.context);
        f.service->deleteEntity(gone, f.context);
        f.service->registerEntity(QStringLiteral("no_such_type"), {}, {}, std::nullopt, f.context);
    }
};

} // namespace velmo::test
