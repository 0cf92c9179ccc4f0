// Journeys through the whole app as a user takes them: the composed app on a
// window manager, with the real `claude` talking to the fake model server,
// driven by X input.
// The keyboard alone: Tab, Shift+Tab, F6, the arrows, Return and the Menu key
// through the chat, the sidebar, the project panel, the template chooser and
// a routine's menu, each control they reach ringed.
#include "support/AtFirstKey.h"
#include "JourneySteps.h"
#include "UserInput.h"

#include "agents/sessions/AgentSessionManager.h"
#include "app/AppComposition.h"
#include "app/environment/AppEnvironment.h"
#include "app/environment/AppDelegate.h"
#include "browser/BrowserTabManager.h"
#include "browser/InAppBrowserController.h"
#include "shell/PanelWindowService.h"
#include "chat/ChatViewModel.h"
#include "files/viewer/FileViewerWindowController.h"
#include "relay/DeviceApprovalPrompt.h"
#include "relay/MobileRelayService.h"
#include "relay/RelayTestClient.h"
#include "core/NotificationHub.h"
#include "support/AppWindows.h"
#include "support/TestEnvironment.h"
#include "support/TestFiles.h"

#include <QClipboard>
#include <QDir>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QImage>
#include <QQmlProperty>
#include <QStyleHints>

#include <QGuiApplication>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace velmo;
using namespace velmo::journey;

namespace {

// The item that has the keyboard: the focus item of the window X gave the focus.
QQuickItem* keyboardItem()
{
    auto* window = qobject_cast<QQuickWindow*>(QGuiApplication::focusWindow());
    return window ? window->activeFocusItem() : nullptr;
}

QString describe(QQuickItem* item)
{
    if (!item)
        return QStringLiteral("nothing");
    return QStringLiteral("%1 \"%2\" in %3").arg(QString::fromLatin1(item->metaObject()->className()),
        item->objectName(), item->window() ? item->window()->title() : QString());
}

// Whether the item shows the ring of the control the keys reached.
bool ringed(const QQuickItem* item)
{
    if (!item)
        return false;
    for (const QQuickItem* child : item->childItems())
        if (child->objectName() == QLatin1String("focusRing") && child->isVisible())
            return true;
    return false;
}

// Presses `keys` until the item with the keyboard is what `reached` wants, at
// most `times` presses; false (with what has the keyboard) when it never was.
bool pressUntil(const QString& keys, const std::function<bool(QQuickItem*)>& reached, int times, const QString& step)
{
    for (int pressed = 0; pressed <= times; ++pressed) {
        if (test::waitForStep(step, [&] { return reached(keyboardItem()); }, pressed == 0 ? 200 : 2000))
            return true;
        if (pressed < times)
            press(keys);
    }
    qWarning().noquote() << "journey:" << step << "not reached by" << keys << "; the keyboard is on"
                         << describe(keyboardItem());
    return false;
}

// Presses `keys` once and waits until `changed` says the app took it.
bool pressAndSettle(const QString& keys, const std::function<bool()>& changed, const QString& step)
{
    press(keys);
    return test::waitForStep(step, changed, 5000);
}

bool inside(QQuickItem* outer, QQuickItem* item) { return outer && item && (outer == item || outer->isAncestorOf(item)); }

bool named(QQuickItem* item, const char* objectName)
{
    return item && item->objectName() == QLatin1String(objectName);
}

// The sidebar's agent row whose main button the item is, or null.
QObject* agentRowModelOf(QQuickItem* button)
{
    for (QQuickItem* up = button ? button->parentItem() : nullptr; up; up = up->parentItem())
        if (up->property("mainButton").value<QQuickItem*>() == button)
            return up->property("row").value<QObject*>();
    return nullptr;
}

// The organization tree's current row, as the view model built it.
QVariantMap currentOrganizationRow(QQuickItem* tree)
{
    QQuickItem* row = tree ? tree->property("currentItem").value<QQuickItem*>() : nullptr;
    return row ? row->property("row").toMap() : QVariantMap();
}

// The routine menu open over the organization tree, or null.
QObject* openRoutineMenu(QQuickItem* tree)
{
    QQuickItem* view = tree ? tree->parentItem() : nullptr;
    const QList<QObject*> menus = view ? view->findChildren<QObject*>(QStringLiteral("routineScheduleMenu")) : QList<QObject*>();
    for (QObject* menu : menus)
        if (menu->property("opened").toBool())
            return menu;
    return nullptr;
}

// Down goes from row to row of the organization tree and Right unfolds each
// folded section met, until a row of the kind (a routine, an integration) is
// the current row.
void arrowsReach(QQuickItem* tree, const QString& kind)
{
    const auto onRoutine = [&] { return currentOrganizationRow(tree).value(QStringLiteral("kind")) == kind; };
    for (int row = 0; row < 80 && !onRoutine(); ++row) {
        const QVariantMap current = currentOrganizationRow(tree);
        const bool closedHeader = current.value(QStringLiteral("kind")) == QLatin1String("header")
            && !current.value(QStringLiteral("expanded")).toBool();
        const int index = tree->property("currentIndex").toInt();
        const int count = tree->property("count").toInt();
        QVERIFY2(pressAndSettle(closedHeader ? QStringLiteral("Right") : QStringLiteral("Down"),
                     [&] { return tree->property("currentIndex").toInt() != index || tree->property("count").toInt() != count; },
                     closedHeader ? QStringLiteral("Right unfolds the section") : QStringLiteral("Down moves a row")),
            test::stepFailure().constData());
    }
    VELMO_VERIFY_STEP(QStringLiteral("the arrows reach a row of kind %1").arg(kind), onRoutine(), 5000);
}

using velmo::test::AtFirstKey;

QString currentMenuText(QObject* menu)
{
    QQuickItem* item = nullptr;
    QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, menu->property("currentIndex").toInt()));
    return item ? item->property("text").toString() : QString();
}

} // namespace

class KeyJourneys : public JourneySuite {
    Q_OBJECT
private slots:
    void everyRegionByKeys();
    void f6LeavesTheBrowserPage();
    void keysWhileTheFocusedPageGoes();
    void setUpsLayoutStepByKeys();
    void messageButtonsShowByKeys();
    void calendarEditorByKeys();
    void explorerOpensAFileByDoubleClickOrReturn();
    void trashConfirmationByKeys();
    void triggerTimeSheetByKeys();
    void integrationQuestionByKeys();
    void mcpConflictAlertByKeys();
    void pairingPromptByKeys();
};

// From the chat input, by keys alone: Tab reaches the send button (a draft waits to be sent), Shift+Tab
// goes back to the input without turning the mode; F6 reaches the project panel, Tab its Select Project
// Folder, Return opens the folder chooser (the platform's dialog, answered through its seam); Tab reaches
// Bootstrap Velmo, Return opens the template chooser on its first card, the arrows reach a template and
// Return opens it and applies it; Tab reaches the organization tree, the arrows a routine, the Menu key
// opens its menu and the arrows and Return pick Enable Schedule, and the tree has the keyboard back; F6
// goes back to the chat, Tab on to the sidebar, Down to another agent and Return opens its thread; F6 and
// Tab reach the explorer, whose arrows fold and unfold a folder and whose Return opens a file.
void KeyJourneys::everyRegionByKeys()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY(QDir(app.projectFolder()).mkpath(QStringLiteral("docs")));
    test::writeFile(app.projectFolder() + QStringLiteral("/docs/notes.md"), "# Notes\n");
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QObject* model = nullptr;
    VELMO_VERIFY_STEP("project panel shown", (model = app.projectPanelModel()) != nullptr, 60000);
    QQuickItem* field = nullptr;
    VELMO_VERIFY_STEP("chat input shown", (field = app.inputField()) != nullptr, 60000);
    QVERIFY(field->hasActiveFocus() || app.focusByClick(field));
    ChatViewModel* chat = app.app().chat();
    const QVariant mode = chat->property("chatMode");
    QVERIFY(mode.isValid());

    // The chat: with words to send, Tab reaches Send, ringed; Shift+Tab goes
    // back into the text, the mode kept.
    type(QStringLiteral("drafted by keys"));
    VELMO_VERIFY_STEP("the words reach the input", chat->inputText() == QStringLiteral("drafted by keys"), 10000);
    QVERIFY(pressUntil(QStringLiteral("Tab"), [](QQuickItem* item) { return named(item, "sendButton"); }, 1,
        QStringLiteral("Tab reaches Send")));
    QVERIFY(ringed(keyboardItem()));
    press(QStringLiteral("shift+Tab"));
    VELMO_VERIFY_STEP("Shift+Tab goes back to the input", keyboardItem() == app.inputField(), 10000);
    QCOMPARE(chat->property("chatMode"), mode);

    // The project panel: Select Project Folder, the chooser, the folder.
    press(QStringLiteral("F6"));
    VELMO_VERIFY_STEP("F6 gives the project panel the keyboard",
        keyboardItem() && keyboardItem()->window() == app.findItem(QStringLiteral("rightProjectPanel"))->window(), 10000);
    const bool firstRinged = test::waitForStep(QStringLiteral("the panel's first control has the keyboard, ringed"),
        [] { return ringed(keyboardItem()); }, 10000);
    QVERIFY2(firstRinged, qPrintable(describe(keyboardItem())));
    QVERIFY(pressUntil(QStringLiteral("Tab"), [](QQuickItem* item) { return named(item, "selectFolderButton"); }, 8,
        QStringLiteral("Tab reaches Select Project Folder")));
    QVERIFY(ringed(keyboardItem()));
    QQuickItem* panel = app.findItem(QStringLiteral("rightProjectPanel"));
    QObject* chooser = panel->findChild<QObject*>(QStringLiteral("projectFolderDialog"));
    QVERIFY(chooser);
    press(QStringLiteral("Return"));
    VELMO_VERIFY_STEP("Return opens the folder chooser", chooser->property("opened").toBool(), 10000);
    chooser->setProperty("selectedFolder", QUrl::fromLocalFile(app.projectFolder()));
    QMetaObject::invokeMethod(chooser, "accept");
    VELMO_VERIFY_STEP("the folder chosen", model->property("hasProjectFolder").toBool(), 30000);

    // The template chooser: its first card has the keyboard; the arrows reach the template.
    QVERIFY(app.waitForItem(QStringLiteral("bootstrapButton")));
    VELMO_VERIFY_STEP("the project panel has the keyboard back",
        QGuiApplication::focusWindow() == panel->window(), 10000);
    QVERIFY(pressUntil(QStringLiteral("Tab"), [](QQuickItem* item) { return named(item, "bootstrapButton"); }, 12,
        QStringLiteral("Tab reaches Bootstrap Velmo")));
    press(QStringLiteral("Return"));
    VELMO_VERIFY_STEP("the chooser's first card has the keyboard",
        keyboardItem() && keyboardItem()->objectName().startsWith(QLatin1String("templateCard_")) && ringed(keyboardItem()), 10000);
    const QString wanted = QStringLiteral("templateCard_velmo-v1");
    QVERIFY(pressUntil(QStringLiteral("Right"), [&](QQuickItem* item) { return item && item->objectName() == wanted; }, 6,
        QStringLiteral("the arrows reach the template")));
    QVERIFY(ringed(keyboardItem()));
    press(QStringLiteral("Return"));
    VELMO_VERIFY_STEP("Return opens the template, its Use button has the keyboard",
        named(keyboardItem(), "useTemplateButton") && ringed(keyboardItem()), 10000);
    // The chooser is modal: Tab and Shift+Tab go round its own controls.
    QQuickItem* use = keyboardItem();
    QQuickItem* overlay = app.findItem(QStringLiteral("templateSelectorOverlay"));
    QVERIFY(overlay);
    for (const QString& keys : {QStringLiteral("Tab"), QStringLiteral("shift+Tab")}) {
        for (int tab = 0; tab < 30 && (tab == 0 || keyboardItem() != use); ++tab) {
            QQuickItem* from = keyboardItem();
            press(keys);
            VELMO_VERIFY_STEP(QStringLiteral("%1 moves on from %2").arg(keys, describe(from)), keyboardItem() != from, 10000);
            QVERIFY2(inside(overlay, keyboardItem()), qPrintable(QStringLiteral("%1 from %2 left the template chooser for %3")
                .arg(keys, describe(from), describe(keyboardItem()))));
        }
        QVERIFY2(keyboardItem() == use, qPrintable(QStringLiteral("%1 never came round to Use This Template").arg(keys)));
    }
    press(QStringLiteral("Return"));
    VELMO_VERIFY_STEP("Return applies the template", model->property("hasOrganization").toBool(), 60000);

    // The organization tree: a routine by the arrows, its menu by the Menu key.
    QQuickItem* tree = nullptr;
    VELMO_VERIFY_STEP("the organization tree shown", (tree = app.findItem(QStringLiteral("organizationTree"))) != nullptr, 30000);
    // The list hands the keyboard on to its current row.
    QVERIFY(pressUntil(QStringLiteral("Tab"), [&](QQuickItem* item) { return item && tree->isAncestorOf(item); }, 12,
        QStringLiteral("Tab reaches the organization tree")));
    arrowsReach(tree, QStringLiteral("routine"));
    if (QTest::currentTestFailed())
        return;
    QQuickItem* currentRow = tree->property("currentItem").value<QQuickItem*>();
    QVERIFY(ringed(currentRow));
    const bool scheduled = currentOrganizationRow(tree).value(QStringLiteral("scheduled")).toBool();
    const QString routineId = currentOrganizationRow(tree).value(QStringLiteral("routineId")).toString();
    press(QStringLiteral("Menu"));
    QObject* menu = nullptr;
    VELMO_VERIFY_STEP("the Menu key opens the routine's menu", (menu = openRoutineMenu(tree)) != nullptr, 10000);
    const QString toggle = scheduled ? QStringLiteral("Disable Schedule") : QStringLiteral("Enable Schedule");
    for (int step = 0; step < 4 && currentMenuText(menu) != toggle; ++step) {
        const int index = menu->property("currentIndex").toInt();
        QVERIFY2(pressAndSettle(QStringLiteral("Down"), [&] { return menu->property("currentIndex").toInt() != index; },
                     QStringLiteral("Down moves in the menu")),
            test::stepFailure().constData());
    }
    QCOMPARE(currentMenuText(menu), toggle);
    press(QStringLiteral("Return"));
    const auto routineScheduled = [&] {
        QObject* overview = panel->findChild<QObject*>(QStringLiteral("organizationOverviewModel"));
        QVariantList entries;
        if (overview)
            QMetaObject::invokeMethod(overview, "routineMenu", Q_RETURN_ARG(QVariantList, entries), Q_ARG(QString, routineId));
        return !entries.isEmpty() && entries.first().toMap().value(QStringLiteral("title")).toString() != toggle;
    };
    VELMO_VERIFY_STEP("Return picks the menu's entry", routineScheduled(), 10000);
    const bool treeKept = test::waitForStep(QStringLiteral("the tree has the keyboard back, its row ringed"),
        [&] { return keyboardItem() && tree->isAncestorOf(keyboardItem()) && ringed(tree->property("currentItem").value<QQuickItem*>()); }, 10000);
    QVERIFY2(treeKept, qPrintable(describe(keyboardItem())));

    // The sidebar: F6 back to the chat's input, Tab on to the rows, Down to another agent.
    press(QStringLiteral("F6"));
    const bool chatReached = test::waitForStep(QStringLiteral("F6 gives the chat panel the keyboard"),
        [&] { return keyboardItem() && keyboardItem()->window() == app.inputField()->window(); }, 10000);
    QVERIFY2(chatReached, qPrintable(describe(keyboardItem())));
    QVERIFY(pressUntil(QStringLiteral("Tab"), [](QQuickItem* item) { return item && item->property("isRow").toBool(); }, 30,
        QStringLiteral("Tab reaches the sidebar's rows")));
    const auto anotherAgent = [](QQuickItem* item) {
        QObject* row = agentRowModelOf(item);
        return row && !row->property("isSelected").toBool();
    };
    QVERIFY(pressUntil(QStringLiteral("Down"), anotherAgent, 12, QStringLiteral("Down reaches another agent")));
    QVERIFY(ringed(keyboardItem()));
    QObject* agent = agentRowModelOf(keyboardItem());
    const QString name = agent->property("name").toString();
    press(QStringLiteral("Return"));
    VELMO_VERIFY_STEP("Return opens the agent's thread",
        agent->property("isSelected").toBool() && !app.chatRows().isEmpty(), 15000);
    qInfo().noquote() << "journey: opened" << name << "by keys";

    // Another text field of the chat panel, the history search: Shift+Tab
    // leaves it as it leaves any field, and the mode stays.
    const ArchivedChatsOpened archived = openArchivedChats(app, QStringLiteral("archivedSearchField"));
    QQuickItem* search = archived.row;
    QVERIFY(search);
    wheel(archived.area, 20, -1, 15);
    VELMO_VERIFY_STEP("the history search is drawn in the sidebar", drawnInside(search, archived.area), 10000);
    QVERIFY(app.waitUntilSteady(search) && app.focusByClick(search));
    press(QStringLiteral("shift+Tab"));
    VELMO_VERIFY_STEP("Shift+Tab leaves the history search", keyboardItem() && keyboardItem() != search, 10000);
    QCOMPARE(chat->property("chatMode"), mode);

    // The explorer: F6 back to the project panel, Tab on to the tree; Down
    // reaches the folder, Right unfolds it, Left folds it, Return unfolds it
    // again, and Down and Return open its file.
    press(QStringLiteral("F6"));
    VELMO_VERIFY_STEP("F6 gives the project panel the keyboard again", QGuiApplication::focusWindow() == panel->window(), 10000);
    QQuickItem* files = app.findItem(QStringLiteral("projectTree"));
    QVERIFY(files);
    QVERIFY(pressUntil(QStringLiteral("Tab"), [&](QQuickItem* item) { return item && files->isAncestorOf(item); }, 20,
        QStringLiteral("Tab reaches the explorer")));
    const auto currentName = [&] {
        QQuickItem* row = files->property("currentItem").value<QQuickItem*>();
        return row ? row->property("name").toString() : QString();
    };
    const auto rowCount = [&] { return files->property("count").toInt(); };
    QVERIFY(pressUntil(QStringLiteral("Down"), [&](QQuickItem*) { return currentName() == QLatin1String("docs"); }, 6,
        QStringLiteral("Down reaches the folder")));
    QVERIFY(ringed(files->property("currentItem").value<QQuickItem*>()));
    const int folded = rowCount();
    press(QStringLiteral("Right"));
    VELMO_VERIFY_STEP("Right unfolds the folder", rowCount() == folded + 1, 10000);
    press(QStringLiteral("Left"));
    VELMO_VERIFY_STEP("Left folds it", rowCount() == folded, 10000);
    press(QStringLiteral("Return"));
    VELMO_VERIFY_STEP("Return unfolds it", rowCount() == folded + 1, 10000);
    press(QStringLiteral("Down"));
    VELMO_VERIFY_STEP("Down reaches its file", currentName() == QLatin1String("notes.md"), 10000);
    press(QStringLiteral("Return"));
    QObject* explorer = files->property("viewModel").value<QObject*>();
    VELMO_VERIFY_STEP("Return opens the file",
        explorer->property("selectedFilePath").toString().endsWith(QLatin1String("docs/notes.md")), 10000);
}

VELMO_JOURNEY_MAIN(KeyJourneys)

#include "tst_journeys_keys.moc"

// In the browser panel's page (its text field has the keyboard), F6 goes on
// to the next panel and Shift+F6 to the previous one, as from the other
// panels: the page does not keep them.
void KeyJourneys::f6LeavesTheBrowserPage()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    const QString page = app.projectFolder() + QStringLiteral("/page.html");
    test::writeFile(page, "<html><body><input id=field autofocus></body></html>");
    QVERIFY2(app.start(), qPrintable(app.failure()));
    VELMO_VERIFY_STEP("project panel shown", app.projectPanelModel() != nullptr, 60000);
    auto* panels = dynamic_cast<PanelWindowService*>(app.app().delegate().panelService());
    QVERIFY(panels);
    panels->showBrowserPanel();
    auto* controller = dynamic_cast<InAppBrowserController*>(panels->browserController());
    QVERIFY(controller);
    BrowserTab* tab = controller->tabManager()->createUserTab(QUrl::fromLocalFile(page));
    QQuickItem* view = nullptr;
    VELMO_VERIFY_STEP("the page shows in the browser panel", [&] {
        QQuickItem* host = app.findItem(QStringLiteral("webViewHost"));
        view = host ? host->property("hostedView").value<QQuickItem*>() : nullptr;
        return view && view->isVisible() && view->window()->isExposed() && !tab->isLoading();
    }(), 60000);
    const auto inPage = [&] {
        QQuickItem* item = keyboardItem();
        return item && (item == view || view->isAncestorOf(item));
    };
    QWindow* chat = app.inputField()->window();
    QWindow* project = app.findItem(QStringLiteral("rightProjectPanel"))->window();
    for (const char* keys : {"F6", "shift+F6"}) {
        QVERIFY(clickAt(view, QPointF(40, 18))); // on the text field
        VELMO_VERIFY_STEP(QStringLiteral("the page has the keyboard before %1").arg(QLatin1String(keys)), inPage(), 15000);
        press(QLatin1String(keys));
        VELMO_VERIFY_STEP(QStringLiteral("%1 gives another panel the keyboard").arg(QLatin1String(keys)),
            QGuiApplication::focusWindow() == chat || QGuiApplication::focusWindow() == project, 10000);
        qInfo().noquote() << "journey:" << keys << "from the page reached" << describe(keyboardItem());
    }
}

// The page in the browser panel holds the keyboard, and the keys go on as it
// goes: F6 and Shift+F6 leave the panel and come back to it while the page
// has its keyboard; then the page's tab closes as F6 reaches the panel, the
// key still moves on, and Shift+F6 brings the keyboard back to the panel
// without its page.
void KeyJourneys::keysWhileTheFocusedPageGoes()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    const QString page = app.projectFolder() + QStringLiteral("/page.html");
    test::writeFile(page, "<html><body><input id=field autofocus></body></html>");
    QVERIFY2(app.start(), qPrintable(app.failure()));
    VELMO_VERIFY_STEP("project panel shown", app.projectPanelModel() != nullptr, 60000);
    auto* panels = dynamic_cast<PanelWindowService*>(app.app().delegate().panelService());
    QVERIFY(panels);
    panels->showBrowserPanel();
    auto* controller = dynamic_cast<InAppBrowserController*>(panels->browserController());
    QVERIFY(controller);
    BrowserTabManager* tabs = controller->tabManager();
    BrowserTab* tab = tabs->createUserTab(QUrl::fromLocalFile(page));
    QPointer<QQuickItem> view;
    VELMO_VERIFY_STEP("the page shows in the browser panel", [&] {
        QQuickItem* host = app.findItem(QStringLiteral("webViewHost"));
        view = host ? host->property("hostedView").value<QQuickItem*>() : nullptr;
        return view && view->isVisible() && view->window()->isExposed() && !tab->isLoading();
    }(), 60000);
    const auto inPage = [&] {
        QQuickItem* item = keyboardItem();
        return view && item && (item == view || view->isAncestorOf(item));
    };
    QWindow* browser = view->window();
    QWindow* chat = app.inputField()->window();
    QWindow* project = app.findItem(QStringLiteral("rightProjectPanel"))->window();

    QVERIFY(clickAt(view, QPointF(40, 18))); // on the text field
    VELMO_VERIFY_STEP("the page has the keyboard", inPage(), 15000);
    press(QStringLiteral("shift+F6"));
    VELMO_VERIFY_STEP("Shift+F6 from the page gives the project panel the keyboard",
        QGuiApplication::focusWindow() == project, 10000);
    press(QStringLiteral("F6"));
    VELMO_VERIFY_STEP("F6 gives the browser panel, its page holding the keyboard, the keyboard back",
        QGuiApplication::focusWindow() == browser, 10000);

    QVERIFY(clickAt(view, QPointF(40, 18)));
    VELMO_VERIFY_STEP("the page has the keyboard again", inPage(), 15000);
    const int open = tabs->count();
    AtFirstKey closing([&] { tabs->closeTab(tab); });
    browser->installEventFilter(&closing);
    press(QStringLiteral("F6"));
    browser->removeEventFilter(&closing);
    VELMO_VERIFY_STEP("the page's tab closes as F6 reaches its panel", tabs->count() == open - 1, 10000);
    VELMO_VERIFY_STEP("F6 gives another panel the keyboard as the page goes",
        QGuiApplication::focusWindow() == chat || QGuiApplication::focusWindow() == project, 10000);
    VELMO_VERIFY_STEP("the gone page's view is gone", view.isNull(), 10000);
    press(QStringLiteral("shift+F6"));
    VELMO_VERIFY_STEP("Shift+F6 gives the browser panel the keyboard without its page",
        QGuiApplication::focusWindow() == browser, 10000);
    qInfo().noquote() << "journey: after the page went the browser panel's keyboard is on" << describe(keyboardItem());
}

namespace {

// Whether the item's focus ring shows in a screenshot of its window: most
// points along the middle of the ring's four sides have the ring's colour.
// A ring under a transparent parent, or clipped away, shows nothing there.
bool ringInPixels(QQuickItem* item)
{
    QQuickItem* ring = nullptr;
    for (QQuickItem* child : item ? item->childItems() : QList<QQuickItem*>())
        if (child->objectName() == QLatin1String("focusRing") && child->isVisible())
            ring = child;
    QQuickWindow* window = ring ? ring->window() : nullptr;
    if (!window)
        return false;
    const QImage shot = window->grabWindow();
    const qreal ratio = window->width() > 0 ? shot.width() / qreal(window->width()) : 1;
    const QColor colour = QQmlProperty::read(ring, QStringLiteral("border.color")).value<QColor>();
    const qreal line = QQmlProperty::read(ring, QStringLiteral("border.width")).toReal();
    const QRectF box = ring->mapRectToScene(QRectF(0, 0, ring->width(), ring->height()));
    const qreal in = line / 2;
    int points = 0;
    int matching = 0;
    const auto look = [&](QPointF at) {
        const QPoint pixel = (at * ratio).toPoint();
        ++points;
        if (!shot.rect().contains(pixel))
            return;
        const QColor seen = shot.pixelColor(pixel);
        if (std::abs(seen.red() - colour.red()) + std::abs(seen.green() - colour.green())
                + std::abs(seen.blue() - colour.blue()) < 90)
            ++matching;
    };
    for (int i = 1; i < 10; ++i) {
        const qreal across = box.left() + box.width() * (0.2 + 0.06 * i);
        const qreal down = box.top() + box.height() * (0.2 + 0.06 * i);
        look({across, box.top() + in});
        look({across, box.bottom() - in});
        look({box.left() + in, down});
        look({box.right() - in, down});
    }
    if (matching * 10 < points * 6)
        qWarning().noquote() << "journey: the ring of" << describe(item) << "shows at" << matching << "of" << points
                             << "points of its sides";
    return matching * 10 >= points * 6;
}

// The keyboard's item and its ring in the screenshot, waited for.
bool reachedAndRinged(const QString& step)
{
    return test::waitForStep(step, [] { return ringInPixels(keyboardItem()); }, 10000);
}


// The nearest item up from `item` with a `viewModel` of the class named.
QObject* viewModelAbove(QQuickItem* item, const char* className)
{
    for (QQuickItem* up = item; up; up = up->parentItem()) {
        QObject* model = up->property("viewModel").value<QObject*>();
        if (model && model->inherits(className))
            return model;
    }
    return nullptr;
}

} // namespace

// The set-up's layout step by keys: Tab reaches a layout card, ringed; Right
// the next card, Return chooses it; Tab reaches a theme row, Down the next,
// Space chooses it; Tab reaches Continue and Return goes on to the hand-off,
// whose button says it shows Velmo, and Return there shows the panels.
void KeyJourneys::setUpsLayoutStepByKeys()
{
    JourneyApp app(QJsonObject{{"autoReclaimPorts", false}});
    QVERIFY2(app.start(), qPrintable(app.failure()));
    QQuickItem* continueButton = nullptr;
    VELMO_VERIFY_STEP("the layout step's Continue shown",
        (continueButton = app.findItem(QStringLiteral("continueButton"))) && continueButton->opacity() == 1.0, 180000);
    VELMO_VERIFY_STEP("the set-up has the keyboard", QGuiApplication::focusWindow() == continueButton->window(), 10000);
    const auto startsWith = [](QQuickItem* item, const char* prefix) {
        return item && item->objectName().startsWith(QLatin1String(prefix));
    };
    QVERIFY(pressUntil(QStringLiteral("Tab"), [&](QQuickItem* item) { return startsWith(item, "layoutCard_"); }, 16,
        QStringLiteral("Tab reaches a layout card")));
    QVERIFY2(reachedAndRinged(QStringLiteral("the layout card ringed")), qPrintable(describe(keyboardItem())));
    QQuickItem* firstCard = keyboardItem();
    press(QStringLiteral("Right"));
    VELMO_VERIFY_STEP("Right reaches the next layout card",
        startsWith(keyboardItem(), "layoutCard_") && keyboardItem() != firstCard, 10000);
    QQuickItem* card = keyboardItem();
    QVERIFY2(reachedAndRinged(QStringLiteral("the next layout card ringed")), qPrintable(describe(card)));
    QVERIFY2(!card->property("selected").toBool(), "the card reached by the arrow was chosen before Return");
    press(QStringLiteral("Return"));
    const bool chosen = test::waitForStep(QStringLiteral("Return chooses the layout"), [&] { return card->property("selected").toBool(); }, 10000);
    QVERIFY2(chosen, qPrintable(QStringLiteral("Return on %1 left the layout as it was").arg(describe(card))));
    QVERIFY2(continueButton->isVisible() && !app.findItem(QStringLiteral("handoffButton")), "Return on a card left the layout step");

    QVERIFY(pressUntil(QStringLiteral("Tab"), [&](QQuickItem* item) { return startsWith(item, "themeRow_"); }, 8,
        QStringLiteral("Tab reaches a theme")));
    QVERIFY2(reachedAndRinged(QStringLiteral("the theme ringed")), qPrintable(describe(keyboardItem())));
    QQuickItem* firstTheme = keyboardItem();
    press(QStringLiteral("Down"));
    VELMO_VERIFY_STEP("Down reaches the next theme",
        startsWith(keyboardItem(), "themeRow_") && keyboardItem() != firstTheme, 10000);
    QQuickItem* theme = keyboardItem();
    QVERIFY2(reachedAndRinged(QStringLiteral("the next theme ringed")), qPrintable(describe(theme)));
    press(QStringLiteral("space"));
    VELMO_VERIFY_STEP("Space chooses the theme", theme->property("selected").toBool(), 10000);
    press(QStringLiteral("shift+Tab"));
    VELMO_VERIFY_STEP("Shift+Tab goes back from the themes", keyboardItem() != theme, 10000);

    QVERIFY(pressUntil(QStringLiteral("Tab"), [&](QQuickItem* item) { return item == continueButton; }, 12,
        QStringLiteral("Tab reaches Continue")));
    QVERIFY2(reachedAndRinged(QStringLiteral("Continue ringed")), qPrintable(describe(keyboardItem())));
    press(QStringLiteral("Return"));
    QQuickItem* handoff = nullptr;
    VELMO_VERIFY_STEP("Return goes on to the hand-off", (handoff = app.findItem(QStringLiteral("handoffButton"))) != nullptr, 30000);

    // The hand-off's button says what it does: it shows the panels.
    QCOMPARE(handoff->property("text").toString(), QStringLiteral("Got it — show Velmo"));
    press(QStringLiteral("Return"));
    VELMO_VERIFY_STEP("Return on the hand-off shows the panels",
        app.projectPanelModel() != nullptr && app.inputField() != nullptr, 60000);
}

// A message's Quote and Copy by keys: Tab from the input reaches Quote, which
// shows with its ring though the mouse is elsewhere; Tab reaches Copy, shown
// and ringed, and Return copies the reply; Shift+Tab goes back to Quote and
// Return quotes the reply into the input.
void KeyJourneys::messageButtonsShowByKeys()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    QVERIFY2(app.sendAndWait(QStringLiteral("hello there")), qPrintable(app.chatRows().join(QLatin1Char('\n'))));
    ChatViewModel* chat = app.app().chat();
    QQuickItem* field = app.inputField();
    QVERIFY(field && (field->hasActiveFocus() || app.focusByClick(field)));
    // The pointer rests off the message, on the chat's input.
    QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("0"), QStringLiteral("0")}));
    QGuiApplication::clipboard()->clear();
    QVERIFY(pressUntil(QStringLiteral("Tab"), [](QQuickItem* item) { return named(item, "quoteButton"); }, 25,
        QStringLiteral("Tab reaches a message's Quote")));
    QVERIFY2(reachedAndRinged(QStringLiteral("Quote shows, ringed")),
        "the keyboard is on a message's Quote, which does not show its ring");
    press(QStringLiteral("Tab"));
    VELMO_VERIFY_STEP("Tab reaches the message's Copy", named(keyboardItem(), "copyButton"), 10000);
    QVERIFY2(reachedAndRinged(QStringLiteral("Copy shows, ringed")),
        "the keyboard is on a message's Copy, which does not show its ring");
    press(QStringLiteral("Return"));
    VELMO_VERIFY_STEP("Return copies the reply", !QGuiApplication::clipboard()->text().isEmpty(), 10000);
    press(QStringLiteral("shift+Tab"));
    VELMO_VERIFY_STEP("Shift+Tab goes back to Quote", named(keyboardItem(), "quoteButton"), 10000);
    QVERIFY(reachedAndRinged(QStringLiteral("Quote ringed again")));
    press(QStringLiteral("Return"));
    VELMO_VERIFY_STEP("Return quotes the reply into the input", !chat->inputText().isEmpty(), 10000);
}

// The calendar by keys: F6 reaches it, Tab New Event, ringed, and Return opens
// the editor with its title field given the keyboard; the typing goes there.
// Tab and Shift+Tab go round the sheet's controls, never to the calendar
// behind it; Tab leaves Notes with no tab typed; Return in the title creates
// the event. Tab then reaches the event in the week, ringed, and Return opens
// it; in the month Tab reaches a day, ringed, Right the next day, and Return
// opens it in the day view.
void KeyJourneys::calendarEditorByKeys()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    auto* panels = dynamic_cast<PanelWindowService*>(app.app().delegate().panelService());
    QVERIFY(panels);
    QVERIFY(NotificationHub::shared().post(QStringLiteral("toggleCalendarPanel")));
    QQuickItem* newEvent = nullptr;
    VELMO_VERIFY_STEP("the calendar shown", (newEvent = app.findItem(QStringLiteral("newEvent"))) && newEvent->window()->isExposed(), 60000);
    QQuickWindow* calendar = newEvent->window();
    QObject* model = viewModelAbove(newEvent, "velmo::CalendarViewModel");
    QVERIFY(model);
    QVERIFY(app.focusByClick(app.inputField()));
    QVERIFY(pressUntil(QStringLiteral("F6"), [&](QQuickItem* item) { return item && item->window() == calendar; }, 8,
        QStringLiteral("F6 reaches the calendar")));
    QVERIFY(pressUntil(QStringLiteral("Tab"), [&](QQuickItem* item) { return item == newEvent; }, 30,
        QStringLiteral("Tab reaches New Event")));
    QVERIFY(reachedAndRinged(QStringLiteral("New Event ringed")));
    press(QStringLiteral("Return"));
    const bool titled = test::waitForStep(QStringLiteral("the editor's title has the keyboard"),
        [] { return named(keyboardItem(), "titleField"); }, 10000);
    QVERIFY2(titled, qPrintable(QStringLiteral("the editor opened with the keyboard on %1").arg(describe(keyboardItem()))));
    QQuickItem* title = keyboardItem();
    QQuickItem* card = app.findItem(QStringLiteral("sheetCard"));
    QVERIFY(card);
    type(QStringLiteral("Standup by keys"));
    VELMO_VERIFY_STEP("the typing reaches the title", title->property("text").toString() == QStringLiteral("Standup by keys"), 10000);

    // Shift+Tab from the title and Tab round the sheet: every stop is the sheet's.
    press(QStringLiteral("shift+Tab"));
    VELMO_VERIFY_STEP("Shift+Tab from the title moves on", keyboardItem() != title, 10000);
    QVERIFY2(inside(card, keyboardItem()), qPrintable(QStringLiteral("Shift+Tab from the title left the sheet for %1").arg(describe(keyboardItem()))));
    press(QStringLiteral("Tab"));
    VELMO_VERIFY_STEP("Tab comes back to the title", keyboardItem() == title, 10000);
    QStringList stops;
    bool notesLeft = false;
    for (int tab = 0; tab < 30 && (tab == 0 || keyboardItem() != title); ++tab) {
        QQuickItem* from = keyboardItem();
        press(QStringLiteral("Tab"));
        VELMO_VERIFY_STEP(QStringLiteral("Tab moves on from %1").arg(describe(from)), keyboardItem() != from, 10000);
        QQuickItem* now = keyboardItem();
        QVERIFY2(inside(card, now), qPrintable(QStringLiteral("Tab from %1 left the sheet for %2").arg(describe(from), describe(now))));
        stops << (now->objectName().isEmpty() ? QString::fromLatin1(now->metaObject()->className()) : now->objectName());
        if (named(from, "notesField")) {
            notesLeft = true;
            QVERIFY2(!from->property("text").toString().contains(QLatin1Char('\t')), "Tab typed a tab into the notes");
        }
        if (now->property("visualFocus").isValid() && now->property("checkable").isValid())
            QVERIFY2(reachedAndRinged(QStringLiteral("the sheet's button ringed")), qPrintable(describe(now)));
    }
    QVERIFY2(keyboardItem() == title, qPrintable(QStringLiteral("Tab never came round to the title: ") + stops.join(QStringLiteral(", "))));
    QVERIFY2(notesLeft, qPrintable(QStringLiteral("Tab never left the notes: ") + stops.join(QStringLiteral(", "))));
    QVERIFY2(stops.contains(QStringLiteral("saveButton")), qPrintable(QStringLiteral("Tab never reached Create: ") + stops.join(QStringLiteral(", "))));
    qInfo().noquote() << "journey: the sheet's Tab stops:" << stops.join(QStringLiteral(", "));

    press(QStringLiteral("Return"));
    VELMO_VERIFY_STEP("Return in the title creates the event", model->property("editor").value<QObject*>() == nullptr, 15000);
    const auto isOurEvent = [](QQuickItem* item) {
        return item && item->objectName().startsWith(QLatin1String("block_")) && item->property("title").toString() == QStringLiteral("Standup by keys");
    };
    VELMO_VERIFY_STEP("the event shows in the week", app.findItemWhere(isOurEvent) != nullptr, 15000);
    QVERIFY(pressUntil(QStringLiteral("Tab"), isOurEvent, 40, QStringLiteral("Tab reaches the week's event")));
    QVERIFY(ringed(keyboardItem()));
    QQuickItem* event = keyboardItem();
    press(QStringLiteral("Return"));
    VELMO_VERIFY_STEP("Return opens the event", model->property("editor").value<QObject*>() != nullptr, 10000);

    // The event's editor: its title has the keyboard, Shift+Tab from it goes
    // round to the sheet's last control, Escape closes it and the event it
    // was opened from has the keyboard back.
    VELMO_VERIFY_STEP("the event's title has the keyboard", named(keyboardItem(), "titleField"), 10000);
    press(QStringLiteral("shift+Tab"));
    VELMO_VERIFY_STEP("Shift+Tab from the event's title goes round to Save", named(keyboardItem(), "saveButton"), 10000);
    press(QStringLiteral("Escape"));
    VELMO_VERIFY_STEP("Escape closes the event's editor", model->property("editor").value<QObject*>() == nullptr, 10000);
    const bool eventKept = test::waitForStep(QStringLiteral("the event has the keyboard back"),
        [&] { return keyboardItem() == event; }, 10000);
    QVERIFY2(eventKept, qPrintable(QStringLiteral("the closed editor left the keyboard on %1").arg(describe(keyboardItem()))));

    // Return in another field saves, as in the title.
    press(QStringLiteral("Return"));
    VELMO_VERIFY_STEP("Return opens the event again", model->property("editor").value<QObject*>() != nullptr, 10000);
    QVERIFY(pressUntil(QStringLiteral("Tab"), [](QQuickItem* item) { return named(item, "topicField"); }, 8,
        QStringLiteral("Tab reaches the topic")));
    type(QStringLiteral("planning"));
    press(QStringLiteral("Return"));
    VELMO_VERIFY_STEP("Return in the topic saves the event", model->property("editor").value<QObject*>() == nullptr, 15000);
    VELMO_VERIFY_STEP("the saved event has the keyboard back", keyboardItem() && keyboardItem()->window() == calendar
        && isOurEvent(keyboardItem()), 10000);
    press(QStringLiteral("Return"));
    VELMO_VERIFY_STEP("Return opens the event once more", model->property("editor").value<QObject*>() != nullptr, 10000);
    QVERIFY(pressUntil(QStringLiteral("Tab"), [](QQuickItem* item) { return named(item, "cancelButton"); }, 20,
        QStringLiteral("Tab reaches Cancel")));
    press(QStringLiteral("Return"));
    VELMO_VERIFY_STEP("Return on Cancel closes the editor", model->property("editor").value<QObject*>() == nullptr, 10000);

    QVERIFY(pressUntil(QStringLiteral("Tab"), [](QQuickItem* item) { return named(item, "mode_Month"); }, 60,
        QStringLiteral("Tab reaches Month")));
    press(QStringLiteral("Return"));
    VELMO_VERIFY_STEP("Return shows the month", model->property("viewMode").toInt() == 2, 10000);
    const auto isDay = [](QQuickItem* item) { return item && item->objectName().startsWith(QLatin1String("cell_")); };
    QVERIFY(pressUntil(QStringLiteral("Tab"), isDay, 30, QStringLiteral("Tab reaches a day of the month")));
    QVERIFY2(reachedAndRinged(QStringLiteral("the day ringed")), qPrintable(describe(keyboardItem())));
    QQuickItem* day = keyboardItem();
    press(QStringLiteral("Right"));
    VELMO_VERIFY_STEP("Right reaches the next day", isDay(keyboardItem()) && keyboardItem() != day, 10000);
    QVERIFY2(reachedAndRinged(QStringLiteral("the next day ringed")), qPrintable(describe(keyboardItem())));
    press(QStringLiteral("Return"));
    VELMO_VERIFY_STEP("Return opens the day", model->property("viewMode").toInt() == 0, 10000);
}

namespace {

// What reaches a window of the mouse: whether a press there was a
// double-click's second, and whether its release has come.
class MouseSeen : public QObject {
public:
    bool doubleClicked = false;
    bool released = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick)
            doubleClicked = true;
        else if (event->type() == QEvent::MouseButtonRelease)
            released = true;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

// A file of the explorer opened by a double-click, as on a desktop: the first
// click opens the viewer over the screen, and the second, which lands on the
// viewer's backdrop, leaves it open on that file. Escape closes it; by keys,
// the tree's arrows reach the selected file and Return opens it again.
void KeyJourneys::explorerOpensAFileByDoubleClickOrReturn()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    test::writeFile(app.projectFolder() + QStringLiteral("/notes.md"), "# Notes\n");
    test::writeFile(app.projectFolder() + QStringLiteral("/plan.md"), "# Plan\n");
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    FileViewerWindowController& viewer = FileViewerWindowController::shared();
    QQuickItem* row = app.waitForItem(QStringLiteral("treeRow:plan.md"));
    QVERIFY(row);
    QVERIFY2(!row->property("isSelected").toBool(), "the file was selected before the double-click");
    const auto showing = [&](const char* name) {
        return viewer.window() && viewer.window()->isExposed() && viewer.viewModel()
            && viewer.viewModel()->fileName() == QLatin1String(name);
    };

    // However slow the machine is to show the viewer, its second click still
    // makes a double-click with the first.
    QStyleHints* hints = QGuiApplication::styleHints();
    const int interval = hints->mouseDoubleClickInterval();
    hints->setMouseDoubleClickInterval(120000);
    QVERIFY(app.clickAndWait(row, [&] { return showing("plan.md"); }));
    const QPointer<QQuickWindow> window = viewer.window();
    MouseSeen seen;
    window->installEventFilter(&seen);
    QVERIFY(xdotool({QStringLiteral("click"), QStringLiteral("1")}));
    VELMO_VERIFY_STEP("the double-click's second click reaches the viewer", seen.released, 10000);
    hints->setMouseDoubleClickInterval(interval);
    QVERIFY2(seen.doubleClicked, "the second click did not make a double-click with the first");
    QVERIFY2(window && viewer.window() == window && window->isVisible(),
        "the double-click on the file closed the viewer its first click had opened");
    window->removeEventFilter(&seen);
    QVERIFY(showing("plan.md"));

    press(QStringLiteral("Escape"));
    VELMO_VERIFY_STEP("Escape closes the viewer", !viewer.window(), 10000);
    row = app.findItem(QStringLiteral("treeRow:plan.md"));
    QVERIFY2(row && row->property("isSelected").toBool(), "the file opened by the double-click is not selected");

    // By keys: the chat's input, F6 to the project panel, Tab to the tree, the
    // arrows to the selected file, Return.
    QVERIFY(app.focusByClick(app.inputField()));
    QQuickWindow* panel = app.findItem(QStringLiteral("rightProjectPanel"))->window();
    QVERIFY(pressUntil(QStringLiteral("F6"), [&](QQuickItem* item) { return item && item->window() == panel; }, 6,
        QStringLiteral("F6 reaches the project panel")));
    QQuickItem* files = app.findItem(QStringLiteral("projectTree"));
    QVERIFY(files);
    QVERIFY(pressUntil(QStringLiteral("Tab"), [&](QQuickItem* item) { return inside(files, item); }, 20,
        QStringLiteral("Tab reaches the explorer")));
    const auto currentRow = [&] { return files->property("currentItem").value<QQuickItem*>(); };
    QVERIFY(pressUntil(QStringLiteral("Down"), [&](QQuickItem*) {
        return currentRow() && currentRow()->property("name").toString() == QLatin1String("plan.md"); }, 6,
        QStringLiteral("Down reaches the selected file")));
    QVERIFY2(ringInPixels(currentRow()), "the file the keys reached shows no ring");
    press(QStringLiteral("Return"));
    VELMO_VERIFY_STEP("Return opens the selected file", showing("plan.md"), 10000);
}

namespace {

// The item of a dialog (a popup of Qt Quick Controls) that holds its controls.
QQuickItem* popupItemOf(QObject* popup)
{
    for (QObject* child : popup ? popup->children() : QObjectList())
        if (child->inherits("QQuickPopupItem"))
            return qobject_cast<QQuickItem*>(child);
    return nullptr;
}

// The open popup named `objectName` under `root`, or null.
QObject* openPopup(QQuickItem* root, const QString& objectName)
{
    const QList<QObject*> popups = root ? root->findChildren<QObject*>(objectName) : QList<QObject*>();
    for (QObject* popup : popups)
        if (popup->property("opened").toBool())
            return popup;
    return nullptr;
}

// From the sheet's control that has the keyboard, Tab and then Shift+Tab go
// round the sheet's own controls and come back to it, never to the view
// behind; each button they reach shows its ring in the screenshot.
void goesRoundInside(QQuickItem* sheet, const QString& name)
{
    QQuickItem* start = keyboardItem();
    QVERIFY2(inside(sheet, start), qPrintable(QStringLiteral("the keyboard is on %1, not in %2").arg(describe(start), name)));
    for (const QString& keys : {QStringLiteral("Tab"), QStringLiteral("shift+Tab")}) {
        QStringList stops;
        for (int tab = 0; tab < 30 && (tab == 0 || keyboardItem() != start); ++tab) {
            QQuickItem* from = keyboardItem();
            press(keys);
            VELMO_VERIFY_STEP(QStringLiteral("%1 moves on in %2 from %3").arg(keys, name, describe(from)),
                keyboardItem() != from && keyboardItem() != nullptr, 10000);
            QQuickItem* now = keyboardItem();
            QVERIFY2(inside(sheet, now), qPrintable(QStringLiteral("%1 from %2 left %3 for %4").arg(keys, describe(from), name, describe(now))));
            stops << (now->objectName().isEmpty() ? QString::fromLatin1(now->metaObject()->className()) : now->objectName());
            if (now->property("visualFocus").isValid() && now->property("checkable").isValid())
                QVERIFY2(reachedAndRinged(QStringLiteral("%1's control ringed").arg(name)), qPrintable(describe(now)));
        }
        QVERIFY2(keyboardItem() == start, qPrintable(QStringLiteral("%1 never came round in %2: %3").arg(keys, name, stops.join(QStringLiteral(", ")))));
        qInfo().noquote() << "journey:" << keys << "stops in" << name << ":" << stops.join(QStringLiteral(", "));
    }
}

// A question asked from a menu by keys: the Menu key opens the menu, Down
// walks to `entry` and Return asks; the question opens with its `first`
// control given the keyboard, ringed.
void askFromMenu(const QString& round, const std::function<QObject*()>& openMenu, const QString& entry, int steps,
                 QObject* dialog, const char* first)
{
    press(QStringLiteral("Menu"));
    QObject* menu = nullptr;
    VELMO_VERIFY_STEP(round + QStringLiteral(": the Menu key opens the menu of %1").arg(entry), (menu = openMenu()) != nullptr, 10000);
    for (int step = 0; step < steps && currentMenuText(menu) != entry; ++step) {
        const int index = menu->property("currentIndex").toInt();
        QVERIFY2(pressAndSettle(QStringLiteral("Down"), [&] { return menu->property("currentIndex").toInt() != index; },
                     round + QStringLiteral(": Down moves in the menu")),
            test::stepFailure().constData());
    }
    QCOMPARE(currentMenuText(menu), entry);
    press(QStringLiteral("Return"));
    VELMO_VERIFY_STEP(round + QStringLiteral(": Return on %1 asks").arg(entry), dialog->property("opened").toBool(), 10000);
    const bool firstHasIt = test::waitForStep(round + QStringLiteral(": the question's %1 has the keyboard").arg(QLatin1String(first)),
        [&] { return named(keyboardItem(), first); }, 10000);
    QVERIFY2(firstHasIt, qPrintable(QStringLiteral("the question opened with the keyboard on %1").arg(describe(keyboardItem()))));
    QVERIFY2(reachedAndRinged(round + QStringLiteral(": %1 ringed").arg(QLatin1String(first))), qPrintable(describe(keyboardItem())));
}

// Escape cancels the question and gives the keyboard back to `view`.
void escapeGivesTheKeyboardBack(const std::function<bool()>& closed, QQuickItem* view)
{
    press(QStringLiteral("Escape"));
    VELMO_VERIFY_STEP("Escape cancels the question", closed(), 10000);
    const bool kept = test::waitForStep(QStringLiteral("the view behind has the keyboard back"),
        [&] { return inside(view, keyboardItem()); }, 10000);
    QVERIFY2(kept, qPrintable(QStringLiteral("the cancelled question left the keyboard on %1").arg(describe(keyboardItem()))));
}

} // namespace

// The explorer's Move to Trash by keys: the Menu key opens a file's menu and
// Return on Move to Trash asks; the question's Move to Trash has the keyboard,
// ringed, Tab and Shift+Tab go round the question's buttons, and Escape
// cancels, the tree having the keyboard back; asked again, Return moves the
// file to the Trash.
void KeyJourneys::trashConfirmationByKeys()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    const QString file = app.projectFolder() + QStringLiteral("/notes.md");
    test::writeFile(file, "# Notes\n");
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    QVERIFY(app.waitForItem(QStringLiteral("treeRow:notes.md")));
    QVERIFY(app.focusByClick(app.inputField()));
    QQuickItem* panel = app.findItem(QStringLiteral("rightProjectPanel"));
    QVERIFY(pressUntil(QStringLiteral("F6"), [&](QQuickItem* item) { return item && item->window() == panel->window(); }, 6,
        QStringLiteral("F6 reaches the project panel")));
    QQuickItem* files = app.findItem(QStringLiteral("projectTree"));
    QVERIFY(files);
    QVERIFY(pressUntil(QStringLiteral("Tab"), [&](QQuickItem* item) { return inside(files, item); }, 20,
        QStringLiteral("Tab reaches the explorer")));
    const auto currentRow = [&] { return files->property("currentItem").value<QQuickItem*>(); };
    QVERIFY(pressUntil(QStringLiteral("Down"), [&](QQuickItem*) {
        return currentRow() && currentRow()->property("name").toString() == QLatin1String("notes.md"); }, 6,
        QStringLiteral("Down reaches the file")));
    QObject* dialog = panel->findChild<QObject*>(QStringLiteral("trashDialog"));
    QVERIFY(dialog);
    const auto ask = [&](const QString& round) {
        askFromMenu(round, [&] { return openPopup(currentRow()->property("item").value<QQuickItem*>(), QStringLiteral("treeRowMenu")); },
            QStringLiteral("Move to Trash"), 4, dialog, "trashConfirm");
    };
    ask(QStringLiteral("first"));
    if (QTest::currentTestFailed())
        return;
    goesRoundInside(popupItemOf(dialog), QStringLiteral("the Trash question"));
    if (QTest::currentTestFailed())
        return;
    escapeGivesTheKeyboardBack([&] { return !dialog->property("visible").toBool(); }, files);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(QFile::exists(file), "Escape moved the file to the Trash");

    ask(QStringLiteral("second"));
    if (QTest::currentTestFailed())
        return;
    press(QStringLiteral("Return"));
    VELMO_VERIFY_STEP("Return moves the file to the Trash", !QFile::exists(file), 15000);
    VELMO_VERIFY_STEP("the question goes", !dialog->property("visible").toBool(), 10000);
}

// A routine's Set Trigger Time sheet by keys: the Menu key on a routine of the
// organization tree, then Trigger Time and Custom...; the hours have the
// keyboard, ringed, and Down moves them; Tab and Shift+Tab go round the
// sheet's pickers and buttons; Escape cancels with the tree given the
// keyboard back; opened again, Return applies the time.
void KeyJourneys::triggerTimeSheetByKeys()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    QVERIFY(app.focusByClick(app.inputField()));
    QQuickItem* panel = app.findItem(QStringLiteral("rightProjectPanel"));
    QVERIFY(pressUntil(QStringLiteral("F6"), [&](QQuickItem* item) { return item && item->window() == panel->window(); }, 6,
        QStringLiteral("F6 reaches the project panel")));
    QQuickItem* tree = nullptr;
    VELMO_VERIFY_STEP("the organization tree shown", (tree = app.findItem(QStringLiteral("organizationTree"))) != nullptr, 30000);
    QVERIFY(pressUntil(QStringLiteral("Tab"), [&](QQuickItem* item) { return item && tree->isAncestorOf(item); }, 12,
        QStringLiteral("Tab reaches the organization tree")));
    arrowsReach(tree, QStringLiteral("routine"));
    if (QTest::currentTestFailed())
        return;
    QObject* overview = panel->findChild<QObject*>(QStringLiteral("organizationOverviewModel"));
    QObject* sheet = panel->findChild<QObject*>(QStringLiteral("triggerTimeSheet"));
    QVERIFY(overview && sheet);
    const QString routineId = currentOrganizationRow(tree).value(QStringLiteral("routineId")).toString();

    const auto openTheSheet = [&](const QString& round) {
        press(QStringLiteral("Menu"));
        QObject* menu = nullptr;
        VELMO_VERIFY_STEP(round + QStringLiteral(": the Menu key opens the routine's menu"), (menu = openRoutineMenu(tree)) != nullptr, 10000);
        for (int step = 0; step < 12 && !currentMenuText(menu).startsWith(QLatin1String("Trigger Time")); ++step) {
            const int index = menu->property("currentIndex").toInt();
            QVERIFY2(pressAndSettle(QStringLiteral("Down"), [&] { return menu->property("currentIndex").toInt() != index; },
                         round + QStringLiteral(": Down moves in the menu")),
                test::stepFailure().constData());
        }
        QVERIFY2(currentMenuText(menu).startsWith(QLatin1String("Trigger Time")), qPrintable(currentMenuText(menu)));
        QQuickItem* entry = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, menu->property("currentIndex").toInt()));
        QObject* times = entry ? entry->property("subMenu").value<QObject*>() : nullptr;
        QVERIFY(times);
        press(QStringLiteral("Right"));
        VELMO_VERIFY_STEP(round + QStringLiteral(": Right opens the trigger times"), times->property("opened").toBool(), 10000);
        for (int step = 0; step < 40 && currentMenuText(times) != QLatin1String("Custom..."); ++step) {
            const int index = times->property("currentIndex").toInt();
            QVERIFY2(pressAndSettle(QStringLiteral("Down"), [&] { return times->property("currentIndex").toInt() != index; },
                         round + QStringLiteral(": Down moves among the times")),
                test::stepFailure().constData());
        }
        QCOMPARE(currentMenuText(times), QStringLiteral("Custom..."));
        press(QStringLiteral("Return"));
        VELMO_VERIFY_STEP(round + QStringLiteral(": Custom... opens the sheet"), sheet->property("opened").toBool(), 10000);
        const bool hoursFirst = test::waitForStep(round + QStringLiteral(": the hours have the keyboard"),
            [] { return named(keyboardItem(), "hourTumbler"); }, 10000);
        QVERIFY2(hoursFirst, qPrintable(QStringLiteral("the sheet opened with the keyboard on %1").arg(describe(keyboardItem()))));
        QVERIFY2(reachedAndRinged(round + QStringLiteral(": the hours ringed")), qPrintable(describe(keyboardItem())));
    };

    openTheSheet(QStringLiteral("first"));
    if (QTest::currentTestFailed())
        return;
    const int hour = overview->property("customTriggerHour").toInt();
    press(QStringLiteral("Down"));
    VELMO_VERIFY_STEP("Down moves the hours", overview->property("customTriggerHour").toInt() == (hour + 1) % 24, 10000);
    goesRoundInside(popupItemOf(sheet), QStringLiteral("the Set Trigger Time sheet"));
    if (QTest::currentTestFailed())
        return;
    press(QStringLiteral("Escape"));
    VELMO_VERIFY_STEP("Escape cancels the sheet", !overview->property("sheetOpen").toBool() && !sheet->property("visible").toBool(), 10000);
    const bool treeKept = test::waitForStep(QStringLiteral("the tree has the keyboard back"),
        [&] { return inside(tree, keyboardItem()); }, 10000);
    QVERIFY2(treeKept, qPrintable(QStringLiteral("the cancelled sheet left the keyboard on %1").arg(describe(keyboardItem()))));

    openTheSheet(QStringLiteral("second"));
    if (QTest::currentTestFailed())
        return;
    const int chosen = (overview->property("customTriggerHour").toInt() + 1) % 24;
    press(QStringLiteral("Down"));
    VELMO_VERIFY_STEP("Down moves the hours again", overview->property("customTriggerHour").toInt() == chosen, 10000);
    press(QStringLiteral("Return"));
    VELMO_VERIFY_STEP("Return closes the sheet", !overview->property("sheetOpen").toBool(), 10000);
    QVERIFY2(overview->property("sheetError").toString().isEmpty(), qPrintable(overview->property("sheetError").toString()));
    const QString trigger = QStringLiteral("Trigger Time (%1:").arg(chosen, 2, 10, QLatin1Char('0'));
    const auto triggerShown = [&] {
        QVariantList entries;
        QMetaObject::invokeMethod(overview, "routineMenu", Q_RETURN_ARG(QVariantList, entries), Q_ARG(QString, routineId));
        return std::any_of(entries.cbegin(), entries.cend(), [&](const QVariant& entry) {
            return entry.toMap().value(QStringLiteral("title")).toString().startsWith(trigger);
        });
    };
    VELMO_VERIFY_STEP("Return applies the time: the routine's menu shows it", triggerShown(), 15000);
}

// A site integration's Delete Integration by keys: the Menu key on the
// integration in the organization tree and Return on Delete Integration ask;
// the question's OK has the keyboard, ringed, Tab and Shift+Tab go round its
// buttons, Escape cancels with the tree given the keyboard back; asked again,
// Return deletes the site's files.
void KeyJourneys::integrationQuestionByKeys()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    AgentSessionManager* manager = app.app().environment().activeFullSessionManager();
    QVERIFY(manager && !manager->organizationFolder().isEmpty());
    const QString site = manager->organizationFolder() + QStringLiteral("/coordination/knowledge/browser-weft/sites/shop.json");
    test::writeFile(site, R"({"schema_version":"1","domain":"shop.example","last_updated":"2025-03-14T09:00:00Z",
        "rate_limits":{"min_delay_ms":1,"max_delay_ms":2,"max_requests_per_minute":3,"cooldown_after_error_ms":4},
        "pages":{"home":{"selectors":{"a":"#a"}}},"selector_history":[]})");
    QQuickItem* panel = app.findItem(QStringLiteral("rightProjectPanel"));
    QObject* overview = panel->findChild<QObject*>(QStringLiteral("organizationOverviewModel"));
    QObject* dialog = panel->findChild<QObject*>(QStringLiteral("deleteIntegrationDialog"));
    QVERIFY(overview && dialog);
    QVERIFY(app.focusByClick(app.inputField()));
    QVERIFY(pressUntil(QStringLiteral("F6"), [&](QQuickItem* item) { return item && item->window() == panel->window(); }, 6,
        QStringLiteral("F6 reaches the project panel")));
    QQuickItem* tree = app.findItem(QStringLiteral("organizationTree"));
    QVERIFY(tree);
    QVERIFY(pressUntil(QStringLiteral("Tab"), [&](QQuickItem* item) { return item && tree->isAncestorOf(item); }, 12,
        QStringLiteral("Tab reaches the organization tree")));
    arrowsReach(tree, QStringLiteral("integration"));
    if (QTest::currentTestFailed())
        return;

    const auto ask = [&](const QString& round) {
        askFromMenu(round, [&] { return openRoutineMenu(tree); }, QStringLiteral("Delete Integration"), 8, dialog,
            "confirmIntegrationDelete");
    };
    ask(QStringLiteral("first"));
    if (QTest::currentTestFailed())
        return;
    goesRoundInside(popupItemOf(dialog), QStringLiteral("the Delete Integration question"));
    if (QTest::currentTestFailed())
        return;
    escapeGivesTheKeyboardBack([&] { return !overview->property("deleteConfirmationOpen").toBool(); }, tree);
    if (QTest::currentTestFailed())
        return;
    QVERIFY2(QFile::exists(site), "Escape deleted the site's files");

    ask(QStringLiteral("second"));
    if (QTest::currentTestFailed())
        return;
    press(QStringLiteral("Return"));
    VELMO_VERIFY_STEP("Return deletes the site's files", !QFile::exists(site), 15000);
}

// A project whose repository has an .mcp.json of its own without the app's
// server: the conflict alert shows with Merge, which keeps the project's own
// servers, having the keyboard, ringed; Tab and Shift+Tab go round its two
// buttons; Escape does not leave the question unanswered; Return merges.
void KeyJourneys::mcpConflictAlertByKeys()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY(QDir().mkpath(app.projectFolder() + QStringLiteral("/.git")));
    const QString mcpJson = app.projectFolder() + QStringLiteral("/.mcp.json");
    test::writeFile(mcpJson, R"({"mcpServers":{"weather":{"type":"stdio","command":"weather-mcp","args":[]}}})");
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    QObject* alert = nullptr;
    const auto findAlert = [&] {
        for (QWindow* window : QGuiApplication::topLevelWindows())
            for (QObject* popup : window->findChildren<QObject*>(QStringLiteral("mcpConflictAlert")))
                if (popup->property("opened").toBool())
                    alert = popup;
        return alert != nullptr;
    };
    VELMO_VERIFY_STEP("the project's own .mcp.json brings the conflict alert", findAlert(), 30000);
    QQuickItem* sheet = popupItemOf(alert);
    QVERIFY(sheet);
    const bool mergeFirst = test::waitForStep(QStringLiteral("the alert's Merge has the keyboard"),
        [] { return named(keyboardItem(), "mergeMCPsButton"); }, 10000);
    QVERIFY2(mergeFirst, qPrintable(QStringLiteral("the alert opened with the keyboard on %1").arg(describe(keyboardItem()))));
    QVERIFY2(reachedAndRinged(QStringLiteral("Merge ringed")), qPrintable(describe(keyboardItem())));
    for (const char* name : {"mergeMCPsButton", "velmoMCPsOnlyButton"}) {
        auto* button = alert->findChild<QQuickItem*>(QLatin1String(name));
        const QRectF where = button ? button->mapRectToItem(sheet, QRectF(0, 0, button->width(), button->height())) : QRectF();
        QVERIFY2(button && QRectF(0, 0, sheet->width(), sheet->height()).adjusted(-0.5, -0.5, 0.5, 0.5).contains(where), qPrintable(QStringLiteral("the alert's %1 runs out of the alert: at %2,%3 %4x%5 in %6x%7").arg(QLatin1String(name))
            .arg(where.x()).arg(where.y()).arg(where.width()).arg(where.height()).arg(sheet->width()).arg(sheet->height())));
    }
    goesRoundInside(sheet, QStringLiteral("the MCP conflict alert"));
    if (QTest::currentTestFailed())
        return;

    // Escape, then Tab: once Tab has moved the keyboard, Escape has been handled.
    press(QStringLiteral("Escape"));
    press(QStringLiteral("Tab"));
    VELMO_VERIFY_STEP("Tab after Escape moves to Use Velmo's MCPs only", named(keyboardItem(), "velmoMCPsOnlyButton"), 10000);
    QVERIFY2(alert->property("visible").toBool(), "Escape closed the conflict alert unanswered");
    press(QStringLiteral("shift+Tab"));
    VELMO_VERIFY_STEP("Shift+Tab goes back to Merge", named(keyboardItem(), "mergeMCPsButton"), 10000);
    press(QStringLiteral("Return"));
    VELMO_VERIFY_STEP("Return merges: the alert goes", !alert->property("visible").toBool(), 10000);
    QFile merged(mcpJson);
    QVERIFY(merged.open(QIODevice::ReadOnly));
    const QJsonObject servers = QJsonDocument::fromJson(merged.readAll()).object().value(QStringLiteral("mcpServers")).toObject();
    QVERIFY2(servers.contains(QStringLiteral("weather")) && servers.contains(QStringLiteral("velmo")),
        qPrintable(QStringLiteral("after Return the project's .mcp.json names %1, not its own server and the app's")
            .arg(servers.keys().join(QStringLiteral(", ")))));
}

// A phone asks to pair: the prompt shows with Reject, its default, having the
// keyboard, ringed; Tab and Shift+Tab go round its two buttons; Tab to
// Approve and Return approves the phone.
void KeyJourneys::pairingPromptByKeys()
{
    JourneyApp app(setUpFor(QStringLiteral("claude")));
    QVERIFY2(app.startWithAssistant(), qPrintable(app.failure()));
    VELMO_VERIFY_STEP("the phone relay made", app.app().mobileRelay() != nullptr, 60000);
    MobileRelayService& relay = *app.app().mobileRelay();
    relay.server().setListenAddress(QHostAddress::LocalHost);
    relay.server().setListenPort(0);
    app.app().environment().setLocalRelayEnabled(true);
    VELMO_VERIFY_STEP("the local relay listening", relay.localRelayRunning(), 15000);
    const test::PhoneKey key;
    test::RelayTestClient phone;
    QVERIFY(phone.open(relay.port()));
    const QJsonObject hello = phone.call("auth.handshake", {{"token", relay.connectionToken()}, {"deviceId", "PHONE-1"},
        {"deviceName", "Walk Phone"}, {"publicKey", key.publicKeyBase64()}});
    const QString challenge = hello.value("result").toObject().value("challenge").toString();
    QVERIFY(!challenge.isEmpty());
    phone.send("auth.verify", {{"deviceId", "PHONE-1"}, {"challenge", challenge}, {"signature", key.sign(challenge)}}, "v");
    VELMO_VERIFY_STEP("the pairing prompt shown", relay.openPrompt() != nullptr, 15000);

    const bool rejectFirst = test::waitForStep(QStringLiteral("the prompt's Reject has the keyboard"),
        [] { return named(keyboardItem(), "rejectButton"); }, test::kWindowManagerWaitMs);
    QVERIFY2(rejectFirst, qPrintable(QStringLiteral("the prompt showed with the keyboard on %1").arg(describe(keyboardItem()))));
    QVERIFY2(reachedAndRinged(QStringLiteral("Reject ringed")), qPrintable(describe(keyboardItem())));
    QQuickItem* buttons = keyboardItem()->parentItem();
    goesRoundInside(buttons->window()->contentItem(), QStringLiteral("the pairing prompt"));
    if (QTest::currentTestFailed())
        return;
    press(QStringLiteral("Tab"));
    VELMO_VERIFY_STEP("Tab reaches Approve", named(keyboardItem(), "approveButton"), 10000);
    press(QStringLiteral("Return"));
    const QString status = phone.waitFor("v", 15000).value("result").toObject().value("deviceStatus").toString();
    QVERIFY2(status == QLatin1String("approved"),
        qPrintable(QStringLiteral("Return on Approve left the phone %1").arg(status.isEmpty() ? QStringLiteral("unanswered") : status)));
    VELMO_VERIFY_STEP("the prompt goes", relay.openPrompt() == nullptr, 10000);
}
