// The panel window service over fake windows: making the panels once, showing
// and hiding them together, single-panel toggles, layouts and teardown.
#include "FakePanelWindow.h"
#include "core/NotificationHub.h"
#include "shell/PanelGeometry.h"
#include "shell/PanelKeys.h"
#include "shell/PanelWindowService.h"
#include "support/TestEnvironment.h"

#include <QSignalSpy>
#include <array>
#include <QTest>

using namespace velmo;
using namespace velmo::test;

Q_DECLARE_METATYPE(velmo::PanelKeyAction)


namespace {

const QRect kAvailable(1440, 40, 2560, 1400);

struct Fixture {
    FakeWindows fakes;
    FakePanelEnvironment environment;
    PanelWindowService service;

    Fixture()
    {
        fakes.install(service.windowFactory());
        service.setScreenGeometrySource([] { return std::optional<QRect>(kAvailable); });
    }
    ~Fixture() { service.teardown(); }

    void createAndShow()
    {
        service.createPanels(&environment, nullptr);
        service.showPanels();
    }
    WindowRecord* window(PanelType kind) const
    {
        const QList<WindowRecord*> alive = fakes.alive(kind);
        return alive.size() == 1 ? alive.first() : nullptr;
    }
    QRect frame(PanelType kind) const
    {
        return panelFrame(environment.layout, service.isProjectPanelVisible(), kind, kAvailable);
    }
};

void post(const char* name) { QVERIFY(NotificationHub::shared().post(QString::fromLatin1(name))); }

} // namespace

class TestPanelWindowService : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { isolateHome(); }

    void startsWithNoPanelsAndTheProjectColumnTaken()
    {
        PanelWindowService service;
        QVERIFY(!service.arePanelsVisible());
        QVERIFY(service.isProjectPanelVisible());
        QVERIFY(!service.isBrowserPanelVisible());
        QVERIFY(!service.browserPanelUserDismissed());
        QVERIFY(!service.hasChatPanel());
        QVERIFY(!service.environment());
    }

    // However often it runs, there are two panels and each notification is
    // handled once: one toggle hides the project panel and leaves it hidden.
    void createPanelsMakesTwoPanelsAndObservesOnce()
    {
        Fixture f;
        f.fakes.failing = {PanelType::project};
        f.service.createPanels(&f.environment, nullptr);
        QVERIFY(f.service.hasChatPanel());
        QVERIFY(!f.service.hasProjectPanel());

        f.fakes.failing.clear();
        f.service.createPanels(&f.environment, nullptr);
        f.service.createPanels(&f.environment, nullptr);
        QCOMPARE(f.fakes.windows.size(), std::size_t(3));
        QVERIFY(f.fakes.windows[0]->closed);
        QCOMPARE(f.fakes.aliveCount(), 2);
        QVERIFY(f.window(PanelType::chat) && f.window(PanelType::project));
        QCOMPARE(f.window(PanelType::chat)->frame, f.frame(PanelType::chat));
        QCOMPARE(f.window(PanelType::project)->frame, f.frame(PanelType::project));
        QVERIFY(!f.window(PanelType::chat)->visible);

        f.service.showPanels();
        post("toggleProjectPanel");
        QVERIFY(!f.service.isProjectPanelVisible());
        QVERIFY(!f.window(PanelType::project)->visible);
        f.environment.layout = PanelLayout::zen;
        post("panelLayoutDidChange");
        QCOMPARE(f.window(PanelType::chat)->frameChanges.size(), 1);
    }

    void secondCreatePanelsKeepsTheFirstEnvironment()
    {
        Fixture f;
        f.service.createPanels(&f.environment, nullptr);
        FakePanelEnvironment other;
        f.service.createPanels(&other, nullptr);
        QCOMPARE(f.service.environment(), &f.environment);
        QCOMPARE(f.fakes.aliveCount(), 2);
    }

    void panelsAreMadeInTheStoredLayout()
    {
        Fixture f;
        f.environment.layout = PanelLayout::docked;
        f.service.createPanels(&f.environment, nullptr);
        QCOMPARE(f.window(PanelType::chat)->frame, f.frame(PanelType::chat));
        QCOMPARE(f.window(PanelType::project)->frame, f.frame(PanelType::project));
    }

    void showPanelsShowsChatAndProjectAndFocusesChat()
    {
        Fixture f;
        f.createAndShow();
        QVERIFY(f.service.arePanelsVisible());
        QVERIFY(f.window(PanelType::chat)->visible);
        QVERIFY(f.window(PanelType::project)->visible);
        QCOMPARE(f.window(PanelType::chat)->activations, 1);
        QCOMPARE(f.window(PanelType::project)->activations, 0);
    }

    // Every panel shown when the panels are hidden comes back with them.
    void hideThenShowBringsBackEveryShownPanel()
    {
        Fixture f;
        f.createAndShow();
        f.service.showBrowserPanel();
        f.service.showCalendarPanel();
        f.service.showLibraryPanel();
        f.service.showAnalysisPanel();
        f.service.showKnowledgeGraphPanel();
        const QRect calendarFrame = f.window(PanelType::calendar)->frame;

        f.service.hidePanels();
        QVERIFY(!f.service.arePanelsVisible());
        QVERIFY(f.service.browserPanelWasVisible());
        QVERIFY(!f.service.isBrowserPanelVisible());
        QVERIFY(!f.service.browserPanelUserDismissed());
        QVERIFY(f.service.knowledgeGraphWasVisible());
        QVERIFY(!f.service.memoryInspectorWasVisible());
        for (PanelType kind : kAllPanelTypes) {
            if (WindowRecord* window = f.window(kind))
                QVERIFY2(!window->visible, qPrintable(QVariant::fromValue(kind).toString()));
        }

        f.service.showPanels();
        QVERIFY(f.service.isBrowserPanelVisible());
        QVERIFY(f.window(PanelType::browser)->visible);
        QVERIFY(f.window(PanelType::knowledgeGraph)->visible);
        QVERIFY(f.service.isCalendarPanelVisible());
        QVERIFY(f.window(PanelType::calendar)->visible);
        QCOMPARE(f.window(PanelType::calendar)->frame, calendarFrame);
        QVERIFY(f.service.isLibraryPanelVisible());
        QVERIFY(f.window(PanelType::library)->visible);
        QVERIFY(f.service.isAnalysisPanelVisible());
        QVERIFY(f.window(PanelType::analysis)->visible);
        QCOMPARE(f.window(PanelType::analysis)->frame, f.frame(PanelType::analysis));
        QVERIFY(!f.fakes.alive(PanelType::memoryInspector).size());
        // The chat keeps the focus the panels come back with.
        QCOMPARE(f.window(PanelType::chat)->activations, 2);
    }

    // A panel the user closed stays closed through a hide and show, also one
    // closed after a hide that would have brought it back.
    void hideThenShowLeavesClosedPanelsClosed()
    {
        Fixture f;
        f.createAndShow();
        f.service.showCalendarPanel();
        f.service.showLibraryPanel();
        f.service.hideLibraryPanel();
        f.service.hidePanels();
        f.service.hideCalendarPanel();
        f.service.showPanels();
        QVERIFY(!f.service.isCalendarPanelVisible());
        QVERIFY(!f.window(PanelType::calendar)->visible);
        QVERIFY(!f.service.isLibraryPanelVisible());
        QVERIFY(!f.window(PanelType::library)->visible);
        QVERIFY(f.window(PanelType::chat)->visible);
    }

    void hideThenShowKeepsAProjectPanelTheUserHid()
    {
        Fixture f;
        f.createAndShow();
        f.service.hideProjectPanel();
        f.service.hidePanels();
        f.service.showPanels();
        QVERIFY(!f.service.isProjectPanelVisible());
        QVERIFY(!f.window(PanelType::project)->visible);
        QVERIFY(f.window(PanelType::chat)->visible);
    }

    void browserToggleShowsThenHidesAndMarksDismissed()
    {
        Fixture f;
        f.createAndShow();
        post("toggleBrowserPanel");
        QVERIFY(f.service.hasBrowserPanel());
        QVERIFY(f.window(PanelType::browser)->visible);
        QCOMPARE(f.window(PanelType::browser)->frame, panelFrame(PanelLayout::fullHeight, true, PanelType::browser, kAvailable));
        post("toggleBrowserPanel");
        QVERIFY(!f.window(PanelType::browser)->visible);
        QVERIFY(f.service.browserPanelUserDismissed());
        QCOMPARE(f.fakes.alive(PanelType::browser).size(), 1);
    }

    void browserCompactBarKeepsTheTopEdgeAndExpandRestoresTheFrame()
    {
        Fixture f;
        f.createAndShow();
        f.service.handleBrowserCompactChange(); // no browser panel: nothing
        post("toggleBrowserPanel");
        WindowRecord* browser = f.window(PanelType::browser);
        browser->frame = QRect(100, 50, 700, 800);
        browser->compact = true;
        post("browserCompactDidChange");
        QCOMPARE(browser->frame, QRect(100, 50, 700, 36));
        QVERIFY(browser->compactBar);
        QCOMPARE(f.service.browserPanelExpandedFrame(), std::optional<QRect>(QRect(100, 50, 700, 800)));
        browser->compact = false;
        post("browserCompactDidChange");
        QCOMPARE(browser->frame, QRect(100, 50, 700, 800));
        QVERIFY(!browser->compactBar);
        QVERIFY(browser->frameChanges.last().animated);
    }

    void browserExpandWithoutAStoredFrameTakesTheLayoutFrame()
    {
        Fixture f;
        f.createAndShow();
        post("toggleBrowserPanel");
        WindowRecord* browser = f.window(PanelType::browser);
        browser->frame = QRect(0, 0, 500, 36);
        post("browserCompactDidChange");
        QCOMPARE(browser->frame, panelFrame(PanelLayout::fullHeight, true, PanelType::browser, kAvailable));
        QCOMPARE(f.service.softResetBrowserTabs(), 1);
        f.service.retireBrowserTabs(QStringLiteral("thread-1"));
        QCOMPARE(browser->retiredThreads, QStringList{QStringLiteral("thread-1")});
    }

    void escapeThenToggleShowsThePanelAgain_data()
    {
        QTest::addColumn<PanelType>("kind");
        QTest::addColumn<QString>("toggle");
        QTest::newRow("browser") << PanelType::browser << QStringLiteral("toggleBrowserPanel");
        QTest::newRow("calendar") << PanelType::calendar << QStringLiteral("toggleCalendarPanel");
        QTest::newRow("memory inspector") << PanelType::memoryInspector << QStringLiteral("toggleMemoryInspectorPanel");
        QTest::newRow("knowledge graph") << PanelType::knowledgeGraph << QStringLiteral("toggleKnowledgeGraphPanel");
    }

    void escapeThenToggleShowsThePanelAgain()
    {
        QFETCH(PanelType, kind);
        QFETCH(QString, toggle);
        Fixture f;
        f.createAndShow();
        QVERIFY(NotificationHub::shared().post(toggle));
        QVERIFY(f.window(kind)->visible);
        f.service.escapePressed(kind);
        QVERIFY(!f.window(kind)->visible);
        QVERIFY(NotificationHub::shared().post(toggle));
        QVERIFY(f.window(kind)->visible);
        QCOMPARE(f.fakes.alive(kind).size(), 1);
    }

    void escapeLeavesChatAndProjectPanels()
    {
        Fixture f;
        f.createAndShow();
        f.service.escapePressed(PanelType::chat);
        f.service.escapePressed(PanelType::project);
        QVERIFY(f.window(PanelType::chat)->visible);
        QVERIFY(f.window(PanelType::project)->visible);
        QVERIFY(f.service.isProjectPanelVisible());
    }

    void escapeHidesTheLibraryThroughItsHideOperation()
    {
        Fixture f;
        f.createAndShow();
        post("openContentLibrary");
        QVERIFY(f.service.isLibraryPanelVisible());
        f.service.escapePressed(PanelType::library);
        QVERIFY(!f.service.isLibraryPanelVisible());
        QVERIFY(!f.window(PanelType::library)->visible);
    }

    void keysOfThePanels_data()
    {
        QTest::addColumn<PanelType>("kind");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<int>("closeThread");
        QTest::addColumn<int>("cycleMode");
        const int ctrl = Qt::ControlModifier;
        const int shift = Qt::ShiftModifier;
        QTest::newRow("chat ctrl+w") << PanelType::chat << int(Qt::Key_W) << ctrl << true << 1 << 0;
        QTest::newRow("chat ctrl+shift+w") << PanelType::chat << int(Qt::Key_W) << (ctrl | shift) << false << 0 << 0;
        QTest::newRow("chat w") << PanelType::chat << int(Qt::Key_W) << 0 << false << 0 << 0;
        QTest::newRow("project ctrl+w") << PanelType::project << int(Qt::Key_W) << ctrl << false << 0 << 0;
        QTest::newRow("chat backtab") << PanelType::chat << int(Qt::Key_Backtab) << shift << true << 0 << 1;
        QTest::newRow("chat shift+tab") << PanelType::chat << int(Qt::Key_Tab) << shift << true << 0 << 1;
        QTest::newRow("chat tab") << PanelType::chat << int(Qt::Key_Tab) << 0 << false << 0 << 0;
        QTest::newRow("project backtab") << PanelType::project << int(Qt::Key_Backtab) << shift << false << 0 << 0;
        QTest::newRow("chat escape") << PanelType::chat << int(Qt::Key_Escape) << 0 << true << 0 << 0;
    }

    void keysOfThePanels()
    {
        QFETCH(PanelType, kind);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, handled);
        QFETCH(int, closeThread);
        QFETCH(int, cycleMode);
        Fixture f;
        f.createAndShow();
        QSignalSpy closeSpy(&NotificationHub::shared(), &NotificationHub::closeThreadRequested);
        QSignalSpy cycleSpy(&NotificationHub::shared(), &NotificationHub::cycleChatModeRequested);
        QCOMPARE(f.service.keyPressed(kind, key, modifiers), handled);
        QCOMPARE(closeSpy.size(), closeThread);
        QCOMPARE(cycleSpy.size(), cycleMode);
        QVERIFY(f.window(kind)->visible);
    }

    // The tray menu's Ctrl+, and Ctrl+Q work from every panel, as it says.
    void appKeysFromEveryPanel_data()
    {
        QTest::addColumn<PanelType>("kind");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("settings");
        QTest::addColumn<int>("quits");
        const int ctrl = Qt::ControlModifier;
        const int shift = Qt::ShiftModifier;
        QTest::newRow("chat ctrl+,") << PanelType::chat << int(Qt::Key_Comma) << ctrl << 1 << 0;
        QTest::newRow("project ctrl+,") << PanelType::project << int(Qt::Key_Comma) << ctrl << 1 << 0;
        QTest::newRow("calendar ctrl+q") << PanelType::calendar << int(Qt::Key_Q) << ctrl << 0 << 1;
        QTest::newRow("chat ctrl+q") << PanelType::chat << int(Qt::Key_Q) << ctrl << 0 << 1;
        QTest::newRow("chat ctrl+shift+q") << PanelType::chat << int(Qt::Key_Q) << (ctrl | shift) << 0 << 0;
        QTest::newRow("chat q") << PanelType::chat << int(Qt::Key_Q) << 0 << 0 << 0;
        QTest::newRow("project ,") << PanelType::project << int(Qt::Key_Comma) << 0 << 0 << 0;
    }

    void appKeysFromEveryPanel()
    {
        QFETCH(PanelType, kind);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, settings);
        QFETCH(int, quits);
        Fixture f;
        f.createAndShow();
        QSignalSpy settingsSpy(&NotificationHub::shared(), &NotificationHub::openSettingsRequested);
        QSignalSpy quitSpy(&f.service, &PanelWindowService::quitRequested);
        QCOMPARE(f.service.keyPressed(kind, key, modifiers), settings + quits > 0);
        QCOMPARE(settingsSpy.size(), settings);
        QCOMPARE(quitSpy.size(), quits);
    }

    // F6 gives the keyboard to the next shown panel, in the panels' order and
    // around; Shift+F6 to the one before; a hidden panel is passed over.
    void f6MovesTheKeyboardBetweenThePanels_data()
    {
        QTest::addColumn<PanelType>("from");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("calendarShown");
        QTest::addColumn<bool>("projectShown");
        QTest::addColumn<PanelType>("reached");
        const int shift = Qt::ShiftModifier;
        QTest::newRow("chat to project") << PanelType::chat << 0 << false << true << PanelType::project;
        QTest::newRow("project around to chat") << PanelType::project << 0 << false << true << PanelType::chat;
        QTest::newRow("project on to the calendar") << PanelType::project << 0 << true << true << PanelType::calendar;
        QTest::newRow("calendar around to chat") << PanelType::calendar << 0 << true << true << PanelType::chat;
        QTest::newRow("shift: chat back to the calendar") << PanelType::chat << shift << true << true << PanelType::calendar;
        QTest::newRow("shift: project back to chat") << PanelType::project << shift << false << true << PanelType::chat;
        QTest::newRow("hidden project passed over") << PanelType::chat << 0 << true << false << PanelType::calendar;
        QTest::newRow("the only panel keeps it") << PanelType::chat << 0 << false << false << PanelType::chat;
    }

    void f6MovesTheKeyboardBetweenThePanels()
    {
        QFETCH(PanelType, from);
        QFETCH(int, modifiers);
        QFETCH(bool, calendarShown);
        QFETCH(bool, projectShown);
        QFETCH(PanelType, reached);
        Fixture f;
        f.createAndShow();
        if (calendarShown)
            f.service.showCalendarPanel();
        if (!projectShown)
            f.service.hideProjectPanel();
        std::array<int, std::size(kAllPanelTypes)> before{};
        for (PanelType kind : kAllPanelTypes)
            if (const WindowRecord* window = f.window(kind))
                before[std::size_t(kind)] = window->activations;
        QVERIFY(f.service.keyPressed(from, Qt::Key_F6, modifiers));
        for (PanelType kind : kAllPanelTypes) {
            const WindowRecord* window = f.window(kind);
            const int activated = window ? window->activations - before[std::size_t(kind)] : 0;
            QCOMPARE(activated, kind == reached ? 1 : 0);
        }
        QVERIFY(!f.service.keyPressed(from, Qt::Key_F6, Qt::ControlModifier));
    }

    // Shift+Tab cycles the chat's mode where no control or field has the
    // keyboard, and is left to a button, row or text field that has it (the
    // chat input cycles the mode itself); F6 counts in every panel.
    void shiftTabAndF6_data()
    {
        QTest::addColumn<PanelType>("kind");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("focusOnControl");
        QTest::addColumn<PanelKeyAction>("action");
        const int shift = Qt::ShiftModifier;
        QTest::newRow("backtab where no control or field has the keyboard") << PanelType::chat << int(Qt::Key_Backtab) << shift << false << PanelKeyAction::cycleChatMode;
        QTest::newRow("shift+tab where no control or field has the keyboard") << PanelType::chat << int(Qt::Key_Tab) << shift << false << PanelKeyAction::cycleChatMode;
        QTest::newRow("backtab on a button or in a field") << PanelType::chat << int(Qt::Key_Backtab) << shift << true << PanelKeyAction::none;
        QTest::newRow("backtab in the project panel") << PanelType::project << int(Qt::Key_Backtab) << shift << false << PanelKeyAction::none;
        QTest::newRow("f6 in the chat text") << PanelType::chat << int(Qt::Key_F6) << 0 << false << PanelKeyAction::nextPanel;
        QTest::newRow("f6 on a calendar control") << PanelType::calendar << int(Qt::Key_F6) << 0 << true << PanelKeyAction::nextPanel;
        QTest::newRow("shift+f6") << PanelType::project << int(Qt::Key_F6) << shift << true << PanelKeyAction::previousPanel;
        QTest::newRow("alt+f6 is the window manager's") << PanelType::chat << int(Qt::Key_F6) << int(Qt::AltModifier) << false << PanelKeyAction::none;
    }

    void shiftTabAndF6()
    {
        QFETCH(PanelType, kind);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, focusOnControl);
        QFETCH(PanelKeyAction, action);
        QCOMPARE(panelKeyAction(kind, key, Qt::KeyboardModifiers(modifiers), focusOnControl), action);
    }

    void escapeKeyHidesTheCalendar()
    {
        Fixture f;
        f.createAndShow();
        f.service.showCalendarPanel();
        QVERIFY(f.service.keyPressed(PanelType::calendar, Qt::Key_Escape, 0));
        QVERIFY(!f.service.isCalendarPanelVisible());
        QVERIFY(!f.window(PanelType::calendar)->visible);
    }

    // Every panel on screen, and the hidden browser panel, glide to the new
    // layout's frames; the library and calendar stay where they are.
    void layoutChangeMovesEveryVisiblePanel_data()
    {
        QTest::addColumn<bool>("browserShown");
        QTest::newRow("browser shown") << true;
        QTest::newRow("browser hidden") << false;
    }

    void layoutChangeMovesEveryVisiblePanel()
    {
        QFETCH(bool, browserShown);
        Fixture f;
        f.createAndShow();
        f.service.showBrowserPanel();
        if (!browserShown)
            f.service.hideBrowserPanel();
        f.service.showMemoryInspectorPanel();
        f.service.showCalendarPanel();
        const QRect calendarFrame = f.window(PanelType::calendar)->frame;

        f.environment.layout = PanelLayout::docked;
        post("panelLayoutDidChange");
        for (PanelType kind : {PanelType::chat, PanelType::project, PanelType::browser, PanelType::memoryInspector}) {
            const WindowRecord* window = f.window(kind);
            QVERIFY(window);
            QCOMPARE(window->frame, f.frame(kind));
            QVERIFY(window->frameChanges.last().animated);
        }
        QCOMPARE(f.window(PanelType::browser)->visible, browserShown);
        QCOMPARE(f.window(PanelType::calendar)->frame, calendarFrame);
        QVERIFY(f.window(PanelType::calendar)->frameChanges.isEmpty());
    }

    // Spotlight only hides the project panel; its off-screen frame is never
    // used. The next layout brings it back and narrows the browser again.
    void spotlightHidesTheProjectPanelUntilTheNextLayout()
    {
        Fixture f;
        f.createAndShow();
        f.service.showBrowserPanel();
        f.service.applyLayout(PanelLayout::spotlight);
        QVERIFY(!f.service.isProjectPanelVisible());
        QVERIFY(!f.window(PanelType::project)->visible);
        const QRect chatSpot = panelFrame(PanelLayout::spotlight, true, PanelType::chat, kAvailable);
        QCOMPARE(f.window(PanelType::chat)->frame, chatSpot);
        QCOMPARE(f.window(PanelType::browser)->frame, chatSpot);
        QVERIFY(!kAvailable.intersects(panelFrame(PanelLayout::spotlight, true, PanelType::project, kAvailable)));

        f.service.applyLayout(PanelLayout::fullHeight);
        QVERIFY(f.service.isProjectPanelVisible());
        QVERIFY(f.window(PanelType::project)->visible);
        QCOMPARE(f.window(PanelType::browser)->frame, panelFrame(PanelLayout::fullHeight, true, PanelType::browser, kAvailable));
    }

    void projectToggleWidensAndNarrowsTheSidePanels()
    {
        Fixture f;
        f.createAndShow();
        f.service.showBrowserPanel();
        f.service.showKnowledgeGraphPanel();
        post("toggleProjectPanel");
        for (PanelType kind : {PanelType::browser, PanelType::knowledgeGraph}) {
            QCOMPARE(f.window(kind)->frame, panelFrame(PanelLayout::fullHeight, false, kind, kAvailable));
            QVERIFY(f.window(kind)->frameChanges.last().animated);
        }
        post("toggleProjectPanel");
        QVERIFY(f.window(PanelType::project)->visible);
        QCOMPARE(f.window(PanelType::browser)->frame, panelFrame(PanelLayout::fullHeight, true, PanelType::browser, kAvailable));
    }

    void memoryPanelGoesBackToItsPlaceWhenShown()
    {
        Fixture f;
        f.createAndShow();
        f.service.showMemoryInspectorPanel();
        f.service.hideMemoryInspectorPanel();
        f.window(PanelType::memoryInspector)->frame = QRect(5, 5, 800, 600);
        f.service.showMemoryInspectorPanel();
        QCOMPARE(f.window(PanelType::memoryInspector)->frame, f.frame(PanelType::memoryInspector));
        QVERIFY(!f.window(PanelType::memoryInspector)->frameChanges.last().animated);
    }

    // Each result slides the analysis panel into its place for the current
    // layout, also when it is on screen already; the library just appears.
    void analysisPanelSlidesIntoItsPlaceForTheLayoutAtEveryShow()
    {
        Fixture f;
        f.environment.layout = PanelLayout::docked;
        f.createAndShow();
        QSignalSpy shows(&f.service, &PanelWindowService::panelShowRequested);
        f.service.showAnalysisPanel();
        QCOMPARE(f.window(PanelType::analysis)->frame, f.frame(PanelType::analysis));
        f.window(PanelType::analysis)->frame = QRect(5, 5, 800, 600);
        f.service.showAnalysisPanel();
        QCOMPARE(f.window(PanelType::analysis)->frame, f.frame(PanelType::analysis));
        QCOMPARE(f.window(PanelType::analysis)->slideIns, 2);
        f.service.showLibraryPanel();
        f.service.showLibraryPanel();
        QCOMPARE(f.window(PanelType::library)->slideIns, 0);
        QCOMPARE(shows.size(), 4);
        QCOMPARE(shows.last().first().value<PanelType>(), PanelType::library);
    }

    void visiblePanelFramesListsThePanelsOnScreen()
    {
        Fixture f;
        f.service.createPanels(&f.environment, nullptr);
        QVERIFY(f.service.visiblePanelFrames().isEmpty());
        f.service.showPanels();
        f.service.hideProjectPanel();
        QCOMPARE(f.service.visiblePanelFrames(), QList<QRect>{f.frame(PanelType::chat)});
        f.service.showProjectPanel();
        f.service.showCalendarPanel();
        f.service.showMemoryInspectorPanel();
        QCOMPARE(f.service.visiblePanelFrames(),
            (QList<QRect>{f.frame(PanelType::chat), f.frame(PanelType::project), f.frame(PanelType::calendar)}));
    }

    // A panel a window manager hid while the service counts it as shown comes back.
    void bringPanelsToFrontShowsEveryCountedPanel()
    {
        Fixture f;
        f.createAndShow();
        f.service.showCalendarPanel();
        f.window(PanelType::calendar)->visible = false;
        f.service.hideProjectPanel();
        f.service.bringPanelsToFront();
        QVERIFY(f.window(PanelType::calendar)->visible);
        QVERIFY(!f.window(PanelType::project)->visible);
    }

    // Nothing stays open and later notifications reach no handler.
    void teardownClosesEverything()
    {
        Fixture f;
        f.createAndShow();
        f.service.showBrowserPanel();
        f.service.showCalendarPanel();
        f.service.showMemoryInspectorPanel();
        f.service.teardown();
        for (const auto& window : f.fakes.windows) {
            QVERIFY(window->closed);
            QVERIFY(window->destroyed);
        }
        for (PanelType kind : kAllPanelTypes)
            QVERIFY(!f.service.panel(kind));
        QVERIFY(f.service.browserPanelUserDismissed());
        QVERIFY(!f.service.isMemoryInspectorVisible());
        QVERIFY(!f.service.panelEnvironment());

        const std::size_t made = f.fakes.windows.size();
        post("toggleBrowserPanel");
        post("toggleCalendarPanel");
        post("toggleProjectPanel");
        QCOMPARE(f.fakes.windows.size(), made);
        QVERIFY(f.service.isProjectPanelVisible());
    }

    // Without an environment nothing follows the layout notification and the
    // browser panel is not made.
    void environmentGoneLeavesLayoutAndBrowserAlone()
    {
        Fixture f;
        auto environment = std::make_unique<FakePanelEnvironment>();
        f.service.createPanels(environment.get(), nullptr);
        f.service.showPanels();
        environment.reset();
        QVERIFY(!f.service.environment());
        post("panelLayoutDidChange");
        QVERIFY(f.window(PanelType::chat)->frameChanges.isEmpty());
        f.service.showBrowserPanel();
        QVERIFY(!f.service.hasBrowserPanel());
        QVERIFY(f.service.isBrowserPanelVisible());
    }
};

QTEST_GUILESS_MAIN(TestPanelWindowService)
#include "tst_panel_window_service.moc"
