#pragma once
// A panel window that records what the service asked of it. Its record
// outlives the window, so a test can see that a closed window was closed.
#include "shell/BrowserPanelContent.h"
#include "shell/PanelEnvironment.h"
#include "shell/PanelWindow.h"
#include "shell/PanelWindowFactory.h"

#include <QList>
#include <QObject>
#include <memory>
#include <vector>

namespace velmo::test {

struct FrameChange {
    QRect frame;
    bool animated = false;
};

struct WindowRecord {
    PanelType kind = PanelType::chat;
    bool visible = false;
    bool closed = false;
    bool destroyed = false;
    int activations = 0;
    int slideIns = 0;
    QRect frame;
    QList<FrameChange> frameChanges;
    // The browser panel's compact flag, and whether the window lowered its minimum for the bar.
    bool compact = false;
    bool compactBar = false;
    int softResets = 0;
    QStringList retiredThreads;
};

// The browser behind a fake browser panel: no controller, a compact flag from the record.
class FakeBrowserContent : public BrowserPanelContent {
public:
    explicit FakeBrowserContent(WindowRecord* record) : m_record(record) {}
    BrowserBridgeDelegate* controller() const override { return nullptr; }
    void attachBridgeServer(BrowserBridgeServer*) override {}
    void openInActiveTab(const QUrl&) override {}
    int softResetTabs() override { return ++m_record->softResets; }
    void retireTabs(const QString& threadId) override { m_record->retiredThreads.append(threadId); }
    bool isCompact() const override { return m_record->compact; }

private:
    WindowRecord* m_record;
};

class FakePanelWindow : public PanelWindow {
public:
    FakePanelWindow(std::shared_ptr<WindowRecord> record) : m_record(std::move(record)), m_browser(m_record.get()) {}
    ~FakePanelWindow() override { m_record->destroyed = true; }
    PanelType kind() const override { return m_record->kind; }
    void showWithoutActivating() override { m_record->visible = true; }
    void activate() override { ++m_record->activations; }
    void hide() override { m_record->visible = false; }
    void close() override
    {
        m_record->visible = false;
        m_record->closed = true;
    }
    bool isVisible() const override { return m_record->visible; }
    void setFrame(const QRect& frame, bool animate) override
    {
        m_record->frame = frame;
        m_record->frameChanges.append({frame, animate});
    }
    QRect frame() const override { return m_record->frame; }
    void slideIn(const QRect& frame) override
    {
        ++m_record->slideIns;
        PanelWindow::slideIn(frame);
    }
    void setCompactBar(bool compact) override { m_record->compactBar = compact; }
    BrowserPanelContent* browserContent() override
    {
        return m_record->kind == PanelType::browser ? &m_browser : nullptr;
    }

private:
    std::shared_ptr<WindowRecord> m_record;
    FakeBrowserContent m_browser;
};

// Registers a maker for every kind; `windows` lists every window made, in order.
struct FakeWindows {
    std::vector<std::shared_ptr<WindowRecord>> windows;
    // Kinds whose maker makes nothing, as a maker that failed would.
    QList<PanelType> failing;

    void install(PanelWindowFactory& factory)
    {
        for (PanelType kind : kAllPanelTypes) {
            factory.setMaker(kind, [this](const PanelWindowRequest& request) -> std::unique_ptr<PanelWindow> {
                if (failing.contains(request.kind))
                    return nullptr;
                auto record = std::make_shared<WindowRecord>();
                record->kind = request.kind;
                record->frame = request.frame;
                windows.push_back(record);
                return std::make_unique<FakePanelWindow>(record);
            });
        }
    }

    QList<WindowRecord*> alive(PanelType kind) const
    {
        QList<WindowRecord*> found;
        for (const auto& record : windows) {
            if (record->kind == kind && !record->destroyed)
                found.append(record.get());
        }
        return found;
    }
    int aliveCount() const
    {
        int count = 0;
        for (const auto& record : windows)
            count += record->destroyed ? 0 : 1;
        return count;
    }
};

class FakePanelEnvironment : public QObject, public PanelEnvironment {
public:
    PanelLayout panelLayout() const override { return layout; }
    QObject* asObject() override { return this; }
    PanelLayout layout = PanelLayout::fullHeight;
};

} // namespace velmo::test
