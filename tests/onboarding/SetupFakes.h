#pragma once
// Fakes of the onboarding's services: each answers at once unless held, in
// which case it waits until the test releases it; the clock moves only when
// the test advances it.
#include "onboarding/SetupServices.h"

#include <QList>
#include <coroutine>
#include <utility>

namespace velmo::test {

// Suspended coroutines, resumed in order when released.
class Waiters {
public:
    struct Awaiter {
        Waiters* waiters;
        bool ready;
        bool await_ready() const noexcept { return ready; }
        void await_suspend(std::coroutine_handle<> handle) { waiters->m_handles.append(handle); }
        void await_resume() const noexcept {}
    };
    Awaiter wait(bool ready = false) { return {this, ready}; }
    void resumeAll()
    {
        const QList<std::coroutine_handle<>> handles = std::exchange(m_handles, {});
        for (auto handle : handles)
            handle.resume();
    }
    qsizetype count() const { return m_handles.size(); }

private:
    QList<std::coroutine_handle<>> m_handles;
};

class Gate {
public:
    bool held = false;
    QCoro::Task<> pass()
    {
        if (held)
            co_await m_waiters.wait();
    }
    void release()
    {
        held = false;
        m_waiters.resumeAll();
    }

private:
    Waiters m_waiters;
};

class FakeClock : public SetupClock {
public:
    qint64 now = 0;
    QCoro::Task<> sleep(int milliseconds) override
    {
        const qint64 due = now + milliseconds;
        while (now < due)
            co_await m_tick.wait();
    }
    // Moves time on in 100 ms steps, so each poll sees each of its periods.
    void advance(qint64 milliseconds)
    {
        for (qint64 step = 0; step < milliseconds; step += 100) {
            now += 100;
            m_tick.resumeAll();
        }
    }

private:
    Waiters m_tick;
};

class FakeAgentTool : public SetupAgentTool {
public:
    explicit FakeAgentTool(AIProvider provider = AIProvider::claude) : m_provider(provider) {}
    AIProvider m_provider;
    bool installed = false;
    int checks = 0;
    Gate gate;
    QString path = QStringLiteral("/usr/bin/claude");
    std::optional<QString> m_binaryPath;

    AIProvider provider() const override { return m_provider; }
    QCoro::Task<bool> checkInstallation() override
    {
        ++checks;
        co_await gate.pass();
        if (installed)
            m_binaryPath = path;
        co_return installed;
    }
    std::optional<QString> binaryPath() const override { return m_binaryPath; }
};

class FakeConfigurator : public SetupConfigurator {
public:
    std::optional<QString> failure;
    int runs = 0;
    Gate gate;
    QCoro::Task<std::optional<QString>> verifyConfiguration() override
    {
        ++runs;
        co_await gate.pass();
        co_return failure;
    }
};

class FakeSignIn : public SetupSignIn {
public:
    bool signedIn = false;
    State m_state = State::unknown;
    // The state a login reaches when it starts; the test moves it on.
    State stateAfterStart = State::authenticating;
    QString failure;
    int logins = 0;
    int cleanups = 0;
    QCoro::Task<bool> isSignedIn(AIProvider, QString) override { co_return signedIn; }
    QCoro::Task<> startLogin(AIProvider, QString) override
    {
        ++logins;
        m_state = stateAfterStart;
        co_return;
    }
    State state() const override { return m_state; }
    QString failureMessage() const override { return failure; }
    QString loginUrl() const override { return url; }
    void cleanupLogin() override { ++cleanups; }
    QString url;
};

class FakeDownloader : public SetupDownloader {
public:
    Gate gate;
    SetupDownloadOutcome outcome{QStringLiteral("2.1.0"), {}};
    std::optional<double> m_progress;
    qint64 downloaded = 0;
    qint64 total = 0;
    int cancels = 0;
    QCoro::Task<SetupDownloadOutcome> downloadAndInstall(AIProvider) override
    {
        co_await gate.pass();
        co_return outcome;
    }
    std::optional<double> progress() const override { return m_progress; }
    qint64 downloadedBytes() const override { return downloaded; }
    qint64 totalBytes() const override { return total; }
    void cancel() override
    {
        ++cancels;
        outcome = {std::nullopt, QStringLiteral("Download cancelled")};
    }
};

class FakeHost : public SetupHost {
    Q_OBJECT
public:
    struct Record {
        std::optional<QString> event;
        QString path;
        QVariantMap data;
    };
    bool enabled = true;
    QList<Record> records;
    QList<QUrl> opened;
    bool browserOpens = true;
    AIProvider provider = AIProvider::claude;
    std::shared_ptr<FakeAgentTool> tool = std::make_shared<FakeAgentTool>();
    std::shared_ptr<FakeConfigurator> config = std::make_shared<FakeConfigurator>();
    PanelLayout layout = PanelLayout::fullHeight;
    LayoutStyle style = LayoutStyle::deepOcean;

    bool analyticsEnabled() const override { return enabled; }
    void track(const std::optional<QString>& event, const QString& path, const QString&, const QVariantMap& data) override
    {
        records.append({event, path, data});
    }
    void selectProvider(AIProvider p) override
    {
        if (p == provider)
            return;
        provider = p;
        tool = std::make_shared<FakeAgentTool>(p);
        config = std::make_shared<FakeConfigurator>();
    }
    std::shared_ptr<SetupAgentTool> agentTool() override { return tool; }
    std::shared_ptr<SetupConfigurator> configurator() override { return config; }
    PanelLayout panelLayout() const override { return layout; }
    void setPanelLayout(PanelLayout l) override { layout = l; }
    LayoutStyle layoutStyle() const override { return style; }
    void setLayoutStyle(LayoutStyle s) override { style = s; }
    bool openUrl(const QUrl& url) override
    {
        opened.append(url);
        return browserOpens;
    }

    // A desktop with a tray gets the icon on the first request.
    bool hasTray = false;
    int trayIconRequests = 0;
    void showTrayIcon() override
    {
        ++trayIconRequests;
        if (hasTray)
            setTrayIconShown(true);
    }
    bool isTrayIconShown() const override { return trayIcon; }
    void setTrayIconShown(bool shown)
    {
        if (shown == trayIcon)
            return;
        trayIcon = shown;
        emit trayIconShownChanged();
    }
    bool trayIcon = false;

    QStringList events() const
    {
        QStringList out;
        for (const Record& r : records)
            out << r.event.value_or(QStringLiteral("page:") + r.path);
        return out;
    }
};

} // namespace velmo::test
