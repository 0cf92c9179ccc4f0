#pragma once
// A page that records what the tab asks and finishes loads and scripts when
// the test says so.
#include "browser/BrowserPage.h"

#include <QList>
#include <QPair>

namespace velmo::test {

class FakeBrowserPage : public BrowserPage {
public:
    QList<QUrl> loads;
    QList<QString> scripts;
    QList<ScriptDone> pendingScripts;
    // Scripts answer at once with this outcome unless `holdScripts` is set.
    PageOutcome scriptOutcome = PageOutcome::success(QStringLiteral("42"));
    bool holdScripts = false;
    QImage image{QSize(40, 30), QImage::Format_RGB32};
    QUrl pageUrl;
    QString pageTitle;

    ~FakeBrowserPage() override
    {
        for (auto& done : pendingScripts)
            done(PageOutcome::failure(QStringLiteral("page gone")));
    }

    void load(const QUrl& url) override
    {
        loads << url;
        pageUrl = url;
        emit navigationStarted();
    }
    void stop() override {}
    void runScript(const QString& script, ScriptDone done) override
    {
        scripts << script;
        if (holdScripts)
            pendingScripts << std::move(done);
        else
            done(scriptOutcome);
    }
    void grab(const QSize& pageSize, GrabDone done) override
    {
        done(pageSize.isValid() ? image.scaled(pageSize) : image);
    }
    QUrl url() const override { return pageUrl; }
    QString title() const override { return pageTitle; }

    void finish(const QString& title = QStringLiteral("Page"))
    {
        pageTitle = title;
        emit navigationFinished();
    }
};

} // namespace velmo::test
