#pragma once
// A temporary store with two saved formulas and one post, and analysis tabs
// made on request: what the content panels' Quick tests and their preview show.
#include "content/AnalysisPanelModel.h"
#include "content/ContentLibraryViewModel.h"
#include "persistence/ObjectStore.h"

#include <QTemporaryDir>

namespace velmo::test {

class ContentFixture : public QObject {
    Q_OBJECT
public:
    explicit ContentFixture(QObject* parent = nullptr) : QObject(parent)
    {
        m_store = std::move(ObjectStore::open(m_dir.filePath(QStringLiteral("default.store"))).value());
        m_library = std::make_unique<ContentLibraryService>(m_store->makeContext());
        const QDateTime now = QDateTime::currentDateTime();
        for (const auto& [id, text, score] : {std::tuple{"f1", "Stop scrolling if you {pain}", 8.4},
                 std::tuple{"f2", "Nobody tells you this about {topic}", 5.0}}) {
            auto f = SavedHookFormula::create(QString::fromLatin1(id), QStringLiteral("https://x/p/1/"), score,
                QString::fromLatin1(text), now.addSecs(-3600));
            f->setHookType(QStringLiteral("curiosity gap"));
            f->setAuthorUsername(QStringLiteral("maker"));
            f->setTags({QStringLiteral("growth"), QStringLiteral("reels")});
            m_library->saveFormula(f);
        }
        auto post = SavedPost::create(QStringLiteral("p1"), QStringLiteral("https://www.instagram.com/p/ABC/"),
            QStringLiteral("instagram"), now);
        post->setCaption(QStringLiteral("Golden hour <b>not bold</b>"));
        post->setAuthorUsername(QStringLiteral("sunny"));
        m_library->savePost(post);
        m_tabs = std::make_unique<AnalysisTabStore>(nullptr);
    }

    Q_INVOKABLE QObject* makeLibrary()
    {
        return new ContentLibraryViewModel(m_library.get(), nullptr, {}, this);
    }

    Q_INVOKABLE QObject* makeAnalysis(int tabs)
    {
        m_tabs = std::make_unique<AnalysisTabStore>(nullptr);
        for (int i = 0; i < tabs; ++i) {
            HookAnalysisResult r;
            r.post.authorUsername = QStringLiteral("creator%1").arg(i);
            r.post.platform = QStringLiteral("instagram");
            r.post.mediaType = QStringLiteral("reel");
            r.post.caption = QStringLiteral("Stop scrolling if you want better hooks. <i>plain</i>");
            r.post.likesCount = QStringLiteral("1,024");
            r.score = {7.6, {8, 6.5, 4, 7.6, 9}, {QStringLiteral("Opens with a question")},
                {QStringLiteral("No number")}, {QStringLiteral("Add a number")}};
            r.formula = {QStringLiteral("question"), QStringLiteral("curiosity"), QStringLiteral("fast"), {},
                QStringLiteral("Stop [action] if you [pain]")};
            r.similarFormulas = m_library->fetchFormulas().value();
            m_tabs->add(r, {QStringLiteral("shop"), {}, QStringLiteral("Scout"), {}});
        }
        auto* model = new AnalysisPanelModel(m_tabs.get(), this);
        model->setSaver([this](const HookAnalysisResult&) -> ContentLibraryService::Done {
            ++saves;
            return StoreFailure{StoreError::saveFailed, {}};
        });
        model->rebuild();
        return model;
    }

    int saves = 0;
    Q_INVOKABLE int saveCount() const { return saves; }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<ObjectStore> m_store;
    std::unique_ptr<ContentLibraryService> m_library;
    std::unique_ptr<AnalysisTabStore> m_tabs;
};

} // namespace velmo::test
