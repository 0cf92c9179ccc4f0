// The settings window over the real environment: tab order, the Developer tab
// following developer mode live, one fixed size on every tab, the General
// tab's sections, a second opening raising the same window, and the recording
// form's fields and lists.
#include "support/PublicHostGuard.h"
#include "../provisioning/FakeReleaseHost.h"
#include "app/environment/EnvironmentFakes.h"
#include "provisioning/ReleaseLookup.h"
#include "support/AwaitInto.h"
#include "core/NotificationHub.h"
#include "settings/MeetingPermissionProbes.h"
#include "provisioning/CLIUpdateService.h"
#include "settings/AIProviderSettingsModel.h"
#include "settings/HotkeySettingsViewModel.h"
#include "recording/DemoRecordingSettingsModel.h"
#include "settings/SettingsTabsModel.h"
#include "settings/SettingsViewModel.h"
#include "core/UserProfile.h"
#include "settings/SettingsWindow.h"
#include "support/TestEnvironment.h"
#include "ui/theme/IconImageProvider.h"
#include "ui/theme/IconTable.h"

#include <QAbstractItemModelTester>
#include <QScopeGuard>
#include <QCryptographicHash>
#include <QApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Velmo_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Velmo_ControlsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_RecordingPlugin)
Q_IMPORT_QML_PLUGIN(Velmo_RelayPlugin)

using namespace velmo;
using namespace velmo::test;

namespace {
const QStringList kAllTabs{QStringLiteral("General"), QStringLiteral("AI Provider"), QStringLiteral("Mode"),
    QStringLiteral("Layout"), QStringLiteral("Meetings"), QStringLiteral("Hotkey"), QStringLiteral("Zen Mode"),
    QStringLiteral("Mobile"), QStringLiteral("Developer"), QStringLiteral("About")};
}

// Views made by repeaters and loaders are found through the item tree.
QQuickItem* findItem(QQuickItem* root, const QString& name)
{
    if (!root)
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem* child : root->childItems()) {
        if (QQuickItem* found = findItem(child, name))
            return found;
    }
    return nullptr;
}

class TestSettingsWindow : public QObject {
    Q_OBJECT
private slots:
    void tabsFollowDeveloperMode();
    void tabIconsAreInTheIconTable();
    void windowKeepsItsSizeOnEveryTab();
    void tabLabelsAreWhole_data();
    void tabLabelsAreWhole();
    void generalTabSectionsAndDeveloperSwitch();
    void reopeningRaisesTheSameWindow();
    void developerModeIsOnUnlessTurnedOff();
    void settingsRequestOpensTheWindowWithEveryTabBuilt();
    void meetingsTabProbesWhenShownAndOnANewLanguage();
    void closingKeepsTheUpdateService();
    void reopenedWindowShowsTheRunningUpdateAndStartsNoOther();
    void unknownUpstreamIsInTheAppsFace();
    void theProviderChoiceSaysWhatASwitchChanges();
    void escapeClosesTheWindowUnlessAHotkeyIsRecorded();
    void minAISegmentField_data();
    void minAISegmentField();
    void aspectRatioListShowsEachChoiceWhole();
    void theModeTabSaysWhyAdminIsNotOfferedToRoot();
    void tabShowsWhereTheFocusIs();
};

void TestSettingsWindow::tabsFollowDeveloperMode()
{
    EnvironmentFixture fixture;
    auto environment = fixture.make();
    environment->setDeveloperMode(false);
    SettingsViewModel model(fixture.settings, environment.get(), environment->workspaceManager());
    SettingsTabsModel tabs(&model);
    QAbstractItemModelTester tester(&tabs, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QStringList withoutDeveloper = kAllTabs;
    withoutDeveloper.removeAll(QStringLiteral("Developer"));
    QCOMPARE(tabs.labels(), withoutDeveloper);

    model.setDeveloperMode(true);
    QCOMPARE(tabs.labels(), kAllTabs);
    QCOMPARE(tabs.indexOf(QStringLiteral("developer")), 8);
    model.setDeveloperMode(true);
    QCOMPARE(tabs.rowCount(), 10);
    environment->setDeveloperMode(false);
    QCOMPARE(tabs.labels(), withoutDeveloper);
}

void TestSettingsWindow::tabIconsAreInTheIconTable()
{
    for (const SettingsTab& tab : SettingsTabsModel::allTabs())
        QVERIFY2(!lucideIconName(tab.icon).isEmpty(), qPrintable(tab.icon));
    for (const char* symbol : {"water.waves", "drop.halffull", "chevron.left.forwardslash.chevron.right",
             "antenna.radiowaves.left.and.right", "sparkles", "rectangle.on.rectangle", "checkmark.shield",
             "exclamationmark.shield", "folder.fill", "folder.badge.plus", "xmark.circle.fill",
             "exclamationmark.triangle.fill"})
        QVERIFY2(!lucideIconName(QString::fromLatin1(symbol)).isEmpty(), symbol);
}

struct WindowFixture {
    WindowFixture()
    {
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        installIconProvider(&engine);
        window.setEnvironment(environment.get(), environment->workspaceManager());
        // Tool updates go to a closed loopback port unless a test gives a host.
        window.setUpdateServiceMaker([this] {
            return new CLIUpdateService(closedReleaseHosts(), &fixture.settings, std::nullopt,
                fixture.dir.filePath(QStringLiteral("bin")));
        });
    }
    // Opens the window and waits until it shows; null when it does not.
    QQuickWindow* openShown()
    {
        window.open();
        auto* shown = qobject_cast<QQuickWindow*>(window.window());
        return shown && QTest::qWaitForWindowExposed(shown) ? shown : nullptr;
    }
    // The window's tool updates go to `host`, and install into `bin`.
    void useReleaseHost(FakeReleaseHost& host, const QString& bin)
    {
        window.setUpdateServiceMaker([this, &host, bin] {
            ReleaseHosts hosts;
            hosts.claudeStorageRoot = host.url(QStringLiteral("claude/"));
            hosts.githubApi = host.url(QStringLiteral("api"));
            hosts.githubDownloads = host.url(QStringLiteral("dl"));
            return new CLIUpdateService(hosts, &fixture.settings, std::nullopt, bin);
        });
    }
    EnvironmentFixture fixture;
    std::unique_ptr<AppEnvironment> environment = fixture.make();
    QQmlEngine engine;
    SettingsWindow window{engine, fixture.settings};
};

void TestSettingsWindow::windowKeepsItsSizeOnEveryTab()
{
    WindowFixture f;
    f.environment->setDeveloperMode(true);
    QQuickWindow* window = f.openShown();
    QVERIFY(window);
    for (const SettingsTab& tab : SettingsTabsModel::allTabs()) {
        auto* button = findItem(window->contentItem(), QStringLiteral("tab_") + tab.key);
        QVERIFY2(button, qPrintable(tab.key));
        QVERIFY(window->setProperty("currentKey", tab.key));
        QCoreApplication::processEvents();
        QCOMPARE(window->size(), QSize(SettingsWindow::kWidth, SettingsWindow::kHeight));
        QCOMPARE(window->minimumSize(), window->maximumSize());
        auto* content = findItem(window->contentItem(), QStringLiteral("tabContent"));
        QVERIFY(content && content->property("item").value<QQuickItem*>());
    }
}

void TestSettingsWindow::tabLabelsAreWhole_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("label");
    for (const SettingsTab& tab : SettingsTabsModel::allTabs())
        QTest::newRow(qPrintable(tab.label)) << tab.key << tab.label;
}

// At the window's size every tab shows its whole label, inside its own button,
// and the row of tabs stays inside the window.
void TestSettingsWindow::tabLabelsAreWhole()
{
    QFETCH(QString, key);
    QFETCH(QString, label);
    WindowFixture f;
    f.environment->setDeveloperMode(true);
    QQuickWindow* window = f.openShown();
    QVERIFY(window);
    auto* button = findItem(window->contentItem(), QStringLiteral("tab_") + key);
    QVERIFY(button);
    auto* text = findItem(button, QStringLiteral("tabLabel"));
    QVERIFY(text);
    QCOMPARE(text->property("text").toString(), label);
    QVERIFY2(!text->property("truncated").toBool(), qPrintable(label));
    QVERIFY(text->width() >= text->implicitWidth());
    const QRectF inButton = text->mapRectToItem(button, QRectF(0, 0, text->width(), text->height()));
    QVERIFY2(inButton.left() >= 0 && inButton.right() <= button->width(),
             qPrintable(QStringLiteral("%1 in a button %2 wide").arg(inButton.width()).arg(button->width())));
    const QRectF inWindow = button->mapRectToScene(QRectF(0, 0, button->width(), button->height()));
    QVERIFY(inWindow.left() >= 0 && inWindow.right() <= window->width());
}

void TestSettingsWindow::generalTabSectionsAndDeveloperSwitch()
{
    WindowFixture f;
    f.environment->setDeveloperMode(false);
    QQuickWindow* window = f.openShown();
    QVERIFY(window);
    const QStringList sections{QStringLiteral("sectionStart"), QStringLiteral("sectionFeatures"),
        QStringLiteral("sectionNotifications"), QStringLiteral("sectionWorkspaces"), QStringLiteral("sectionAdvanced"),
        QStringLiteral("sectionPrivacy")};
    qreal lastY = -1;
    for (const QString& name : sections) {
        auto* section = findItem(window->contentItem(), name);
        QVERIFY2(section, qPrintable(name));
        QVERIFY(section->y() > lastY);
        lastY = section->y();
    }
    QVERIFY(!findItem(window->contentItem(), QStringLiteral("tab_developer")));
    auto* developer = findItem(window->contentItem(), QStringLiteral("developerModeSwitch"));
    QVERIFY(developer);
    QMetaObject::invokeMethod(developer, "toggle");
    QMetaObject::invokeMethod(developer, "toggled");
    QTRY_VERIFY(f.environment->developerMode());
    QTRY_VERIFY(findItem(window->contentItem(), QStringLiteral("tab_developer")));
}

void TestSettingsWindow::reopeningRaisesTheSameWindow()
{
    WindowFixture f;
    f.window.open();
    QWindow* first = f.window.window();
    QVERIFY(first);
    f.window.open();
    QCOMPARE(f.window.window(), first);
    f.window.close();
    QTRY_VERIFY(!f.window.window());
    f.window.open();
    QVERIFY(f.window.window());
}

// Nothing stored, or the environment gone: developer mode reads as on, as the app has it.
void TestSettingsWindow::developerModeIsOnUnlessTurnedOff()
{
    WindowFixture f;
    QVERIFY(!f.fixture.settings.value(QStringLiteral("developerMode")).isValid());
    f.window.open();
    QQuickWindow* window = qobject_cast<QQuickWindow*>(f.window.window());
    QVERIFY(window);
    QVERIFY(findItem(window->contentItem(), QStringLiteral("tab_developer")));
    auto* developer = findItem(window->contentItem(), QStringLiteral("developerModeSwitch"));
    QVERIFY(developer && developer->property("checked").toBool());

    SettingsViewModel orphan(f.fixture.settings, nullptr, nullptr);
    QVERIFY(orphan.developerMode());
    SettingsTabsModel tabs(&orphan);
    QCOMPARE(tabs.labels(), kAllTabs);
}

// Items whose text says a form is missing; every tab of this version has its form.
void collectMissingFormTexts(QQuickItem* root, QStringList& found)
{
    if (!root)
        return;
    const QString text = root->property("text").toString();
    if (text.contains(QStringLiteral("not available in this version")))
        found << text;
    for (QQuickItem* child : root->childItems())
        collectMissingFormTexts(child, found);
}

void TestSettingsWindow::settingsRequestOpensTheWindowWithEveryTabBuilt()
{
    WindowFixture f;
    f.window.setMeetingProbes([] { return MeetingPermissionProbes{}; });
    f.window.followSettingsRequests();
    QVERIFY(!f.window.window());
    NotificationHub::shared().post(QStringLiteral("openSettingsRequested"));
    QQuickWindow* window = qobject_cast<QQuickWindow*>(f.window.window());
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    for (const SettingsTab& tab : SettingsTabsModel::allTabs()) {
        QVERIFY(window->setProperty("currentKey", tab.key));
        QCoreApplication::processEvents();
        QStringList found;
        collectMissingFormTexts(window->contentItem(), found);
        QVERIFY2(found.isEmpty(), qPrintable(tab.key + QStringLiteral(": ") + found.join(QLatin1Char('|'))));
    }
    // Without a phone relay the Mobile tab says the relay is off.
    QVERIFY(window->setProperty("currentKey", QStringLiteral("mobile")));
    QTRY_VERIFY(findItem(window->contentItem(), QStringLiteral("cloudRelayStatus")));
    QCOMPARE(findItem(window->contentItem(), QStringLiteral("cloudRelayStatus"))->property("text").toString(),
        QStringLiteral("Cloud relay disabled"));
}

// The screen-capture probe starts ffmpeg: it runs when the tab is shown and
// when the language changes, not on every other setting the window forwards.
void TestSettingsWindow::meetingsTabProbesWhenShownAndOnANewLanguage()
{
    // Declared before the window, which may still probe as it goes.
    int screenProbes = 0;
    QList<AppLocale> speechProbes;
    WindowFixture f;
    f.window.setMeetingProbes([&] {
        return MeetingPermissionProbes{[] { return true; },
            [&](AppLocale locale) {
                speechProbes << locale;
                return true;
            },
            [&](std::function<void(bool)> done) {
                ++screenProbes;
                done(true);
            }};
    });
    f.window.open();
    QQuickWindow* window = qobject_cast<QQuickWindow*>(f.window.window());
    QVERIFY(window);
    QCOMPARE(screenProbes, 0);
    QVERIFY(window->setProperty("currentKey", QStringLiteral("meetings")));
    QTRY_COMPARE(screenProbes, 1);

    f.environment->setDeveloperMode(false);
    f.environment->setPlayCompletionSound(false);
    f.environment->setPanelLayout(PanelLayout::compact);
    f.environment->setSelectedLocale(AppLocale::en);
    QCoreApplication::processEvents();
    QCOMPARE(screenProbes, 1);

    f.environment->setSelectedLocale(AppLocale::fr);
    QCOMPARE(screenProbes, 2);
    QCOMPARE(speechProbes.last(), AppLocale::fr);
    f.environment->setDeveloperMode(true);
    QCOMPARE(screenProbes, 2);
}

// Closing the window releases its models but not the tool update service: an
// update under way keeps its service and the next window shows the same one.
void TestSettingsWindow::closingKeepsTheUpdateService()
{
    WindowFixture f;
    f.window.open();
    QPointer<CLIUpdateService> updates = f.window.providers()->updateService();
    QPointer<CLIDownloadService> downloads = updates->downloadService();
    QPointer<AIProviderSettingsModel> providers = f.window.providers();
    f.window.close();
    QTRY_VERIFY(!providers);
    QVERIFY(updates);
    QVERIFY(downloads);
    f.window.open();
    QCOMPARE(f.window.providers()->updateService(), updates.data());
}

// An update started in one window and still transferring when it closes: the
// next window shows it running, and its Update starts no second install.
void TestSettingsWindow::reopenedWindowShowsTheRunningUpdateAndStartsNoOther()
{
    WindowFixture f;
    FakeReleaseHost host;
    const QString bin = f.fixture.dir.filePath(QStringLiteral("bin"));
    f.useReleaseHost(host, bin);
    const QByteArray root = "/claude/claude-code-releases/";
    const QByteArray key = release::claudePlatformKey().toUtf8();
    const QByteArray binary = "#!/bin/sh\necho claude 1.2.3\n";
    const QByteArray checksum = QCryptographicHash::hash(binary, QCryptographicHash::Sha256).toHex();
    host.set(root + "stable", 200, "1.2.3");
    host.set(root + "1.2.3/manifest.json", 200,
        R"({"version":"1.2.3","platforms":{")" + key + R"(":{"checksum":")" + checksum + R"("}}})");
    host.silence(root + "1.2.3/" + key + "/claude");

    f.window.open();
    f.window.providers()->updateCLI(int(AIProvider::claude));
    CLIDownloadService* downloads = f.window.updateService()->downloadService();
    QTRY_COMPARE(downloads->state(), CLIDownloadService::State::downloading);
    QCOMPARE(f.window.providers()->updating(), AIProvider::claude);
    QPointer<AIProviderSettingsModel> first = f.window.providers();
    f.window.close();
    QTRY_VERIFY(!first);

    f.window.open();
    AIProviderSettingsModel* providers = f.window.providers();
    QCOMPARE(providers->updating(), AIProvider::claude);
    providers->updateCLI(int(AIProvider::claude));
    providers->updateCLI(int(AIProvider::codex));
    QTest::qWait(200);
    QCOMPARE(host.count(root + "1.2.3/" + key + "/claude"), 1);
    QCOMPARE(host.count(root + "1.2.3/manifest.json"), 1);
    QCOMPARE(downloads->runningProvider(), AIProvider::claude);

    // Cancelled, the tab offers the update again; one that then completes is
    // read afresh by the open tab, though its run began in no window of it.
    downloads->cancel();
    QCOMPARE(providers->updating(), std::nullopt);
    host.set(root + "1.2.3/" + key + "/claude", 200, binary);
    // The tab's state as the tool is placed: its settling may be over by the
    // time the outcome is read.
    std::optional<AIProvider> updatingWhenPlaced;
    connect(downloads, &CLIDownloadService::installed, providers,
        [&updatingWhenPlaced, providers] { updatingWhenPlaced = providers->updating(); });
    std::optional<CLIDownloadOutcome> outcome;
    QCoro::Task<> run = awaitInto(downloads->downloadAndInstall(AIProvider::claude), &outcome);
    QTRY_VERIFY(outcome.has_value());
    QVERIFY(*outcome);
    QCOMPARE(updatingWhenPlaced, AIProvider::claude);
    QTRY_COMPARE(providers->updating(), std::nullopt);
    const std::optional<CLIVersionStatus> status = f.window.updateService()->status(AIProvider::claude);
    QVERIFY(status);
    QCOMPARE(status->installed, QStringLiteral("1.2.3"));
}

// With no upstream version known, the developer section says "Unknown" in the
// app's own face; an empty family would let fontconfig pick a serif one.
void TestSettingsWindow::unknownUpstreamIsInTheAppsFace()
{
    WindowFixture f;
    FakeReleaseHost host; // answers every lookup with 404: nothing upstream is known
    f.useReleaseHost(host, f.fixture.dir.filePath(QStringLiteral("bin")));
    f.environment->setDeveloperMode(true);
    f.window.open();
    QQuickWindow* window = qobject_cast<QQuickWindow*>(f.window.window());
    QVERIFY(window);
    QVERIFY(window->setProperty("currentKey", QStringLiteral("aiProvider")));
    QQuickItem* label = nullptr;
    QTRY_VERIFY((label = findItem(window->contentItem(), QStringLiteral("upstreamText"))) != nullptr);
    QCOMPARE(label->property("text").toString(), QStringLiteral("Unknown"));
    const QFont font = label->property("font").value<QFont>();
    QVERIFY(!font.family().isEmpty());
    QCOMPARE(font.family(), QGuiApplication::font().family());
}

// Under the provider choice the tab says what a switch changes: the running
// threads keep their tool (they do not restart with the new one).
void TestSettingsWindow::theProviderChoiceSaysWhatASwitchChanges()
{
    WindowFixture f;
    QQuickWindow* window = f.openShown();
    QVERIFY(window);
    QVERIFY(window->setProperty("currentKey", QStringLiteral("aiProvider")));
    const std::function<QStringList(QQuickItem*)> texts = [&](QQuickItem* item) {
        QStringList found;
        if (item->isVisible() && item->property("text").isValid())
            found << item->property("text").toString();
        for (QQuickItem* child : item->childItems())
            found << texts(child);
        return found;
    };
    QTRY_VERIFY(texts(window->contentItem()).contains(AIProviderSettingsModel::switchNote()));
    QVERIFY(AIProviderSettingsModel::switchNote().contains(QStringLiteral("a thread whose agent is running keeps its provider")));
    QVERIFY(!texts(window->contentItem()).join('\n').contains(QStringLiteral("will restart the AI connection")));
}

// Escape closes the window, as its close button does; while a hotkey is being
// recorded it cancels the recording and the window stays.
void TestSettingsWindow::escapeClosesTheWindowUnlessAHotkeyIsRecorded()
{
    WindowFixture f;
    QQuickWindow* window = f.openShown();
    QVERIFY(window);
    window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(window));

    f.window.hotkeys()->toggleRecording(0);
    QCOMPARE(f.window.hotkeys()->recordingRow(), 0);
    QTest::keyClick(window, Qt::Key_Escape);
    QCOMPARE(f.window.hotkeys()->recordingRow(), -1);
    QCoreApplication::processEvents();
    QCOMPARE(f.window.window(), window);
    QVERIFY(window->isVisible());

    QTest::keyClick(window, Qt::Key_Escape);
    QTRY_VERIFY(!f.window.window());
}

// The recording form's seconds field, as the user types into it: accepted in
// the user's locale, refused when negative or not a number, when the field
// shows the kept value again.
void TestSettingsWindow::minAISegmentField_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("seconds");
    QTest::newRow("C decimal") << "C" << "3.5" << "3.5" << 3.5;
    QTest::newRow("C negative") << "C" << "-3" << "2" << 2.0;
    QTest::newRow("C words") << "C" << "soon" << "2" << 2.0;
    QTest::newRow("de_DE comma") << "de_DE" << "2,5" << "2,5" << 2.5;
    QTest::newRow("de_DE negative") << "de_DE" << "-1,5" << "2" << 2.0;
}

void TestSettingsWindow::minAISegmentField()
{
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(double, seconds);
    const QLocale previous;
    QLocale::setDefault(QLocale(locale));
    WindowFixture f;
    f.environment->setDeveloperMode(true);
    f.window.open();
    QQuickWindow* window = qobject_cast<QQuickWindow*>(f.window.window());
    QVERIFY(window);
    QVERIFY(window->setProperty("currentKey", QStringLiteral("developer")));
    QQuickItem* field = nullptr;
    QTRY_VERIFY((field = findItem(window->contentItem(), QStringLiteral("minAISegment"))) != nullptr);
    QCOMPARE(field->property("text").toString(), QStringLiteral("2"));
    field->setProperty("text", typed);
    QMetaObject::invokeMethod(field, "editingFinished");
    const QString text = field->property("text").toString();
    const double stored = f.window.recording()->config().minAISegment;
    f.window.close();
    QLocale::setDefault(previous);
    QCOMPARE(text, shown);
    QCOMPARE(stored, seconds);
}

// The recording form's aspect ratio list is as wide as its longest choice, so
// no choice is cut short, and lies within the window.
void TestSettingsWindow::aspectRatioListShowsEachChoiceWhole()
{
    WindowFixture f;
    f.environment->setDeveloperMode(true);
    QQuickWindow* window = f.openShown();
    QVERIFY(window);
    QVERIFY(window->setProperty("currentKey", QStringLiteral("developer")));
    QQuickItem* combo = nullptr;
    QTRY_VERIFY((combo = findItem(window->contentItem(), QStringLiteral("aspectRatio"))) != nullptr);
    auto* popup = combo->property("popup").value<QObject*>();
    QVERIFY(popup);
    QMetaObject::invokeMethod(popup, "open");
    QTRY_VERIFY(popup->property("opened").toBool());
    auto* list = popup->property("contentItem").value<QQuickItem*>();
    QVERIFY(list);
    auto* content = list->property("contentItem").value<QQuickItem*>();
    // The list's rows, without the other items it keeps under them.
    const auto rows = [content] {
        QList<QQuickItem*> found;
        for (QQuickItem* child : content->childItems()) {
            if (child->property("text").isValid())
                found.append(child);
        }
        return found;
    };
    QTRY_COMPARE(rows().size(), DemoRecordingSettingsModel::aspectRatioLabels().size());
    for (QQuickItem* row : rows()) {
        const QString text = row->property("text").toString();
        QVERIFY2(row->implicitWidth() > 0, qPrintable(text));
        QVERIFY2(row->width() >= row->implicitWidth(), qPrintable(text));
    }
    const QRectF shown(combo->mapToScene(QPointF(popup->property("x").toReal(), popup->property("y").toReal())),
                       QSizeF(popup->property("width").toReal(), popup->property("height").toReal()));
    QVERIFY(QRectF(QPointF(0, 0), window->size()).contains(shown));
    QMetaObject::invokeMethod(popup, "close");
    f.window.close();
}

// Run as root, the Mode tab offers Default only and says why; choosing
// Admin some other way keeps Default.
void TestSettingsWindow::theModeTabSaysWhyAdminIsNotOfferedToRoot()
{
    assumeRunsAsRoot(true);
    const auto asItIs = qScopeGuard([] { assumeRunsAsRoot(std::nullopt); });
    WindowFixture f;
    f.environment->setUserMode(UserMode::admin);
    QQuickWindow* window = f.openShown();
    QVERIFY(window);
    QVERIFY(window->setProperty("currentKey", QStringLiteral("mode")));
    QTRY_VERIFY(findItem(window->contentItem(), QStringLiteral("userModeNotice")));
    QQuickItem* notice = findItem(window->contentItem(), QStringLiteral("userModeNotice"));
    QVERIFY(notice->isVisible());
    QVERIFY2(notice->property("text").toString().startsWith(QStringLiteral("Admin mode is not available while Velmo runs as root")),
        qPrintable(notice->property("text").toString()));
    QQuickItem* picker = findItem(window->contentItem(), QStringLiteral("userModePicker"));
    QVERIFY(picker);
    QCOMPARE(picker->property("options").toList().size(), 1);
    QCOMPARE(picker->property("current").toInt(), int(UserMode::default_));
    f.window.close();
}

VELMO_GUI_TEST_MAIN(TestSettingsWindow)
#include "tst_settings_window.moc"

// Every control Tab reaches, on the tabs' row and in the shown tab, is drawn
// as focused; a click gives the focus without the ring.
void TestSettingsWindow::tabShowsWhereTheFocusIs()
{
    WindowFixture f;
    QQuickWindow* window = f.openShown();
    QVERIFY(window);
    window->requestActivate();
    QVERIFY(QTest::qWaitForWindowActive(window));
    const auto ringOf = [](QQuickItem* item) -> QQuickItem* {
        for (QQuickItem* child : item ? item->childItems() : QList<QQuickItem*>())
            if (child->objectName() == QStringLiteral("focusRing"))
                return child;
        return nullptr;
    };
    QStringList reached;
    for (int press = 0; press < 14; ++press) {
        QTest::keyClick(window, Qt::Key_Tab);
        QQuickItem* focused = window->activeFocusItem();
        QVERIFY2(focused && focused != window->contentItem(), qPrintable(QStringLiteral("Tab %1 reached nothing").arg(press)));
        const QString name = focused->objectName().isEmpty() ? QString::fromLatin1(focused->metaObject()->className())
                                                             : focused->objectName();
        QQuickItem* ring = ringOf(focused);
        QVERIFY2(ring && ring->isVisible(), qPrintable(QStringLiteral("Tab %1 reached %2, drawn without a ring")
                                                           .arg(press).arg(name)));
        reached << name;
    }
    QVERIFY2(reached.contains(QStringLiteral("tab_general")), qPrintable(reached.join(u", ")));

    // The arrows go along the tabs' row, with the ring.
    auto* general = findItem(window->contentItem(), QStringLiteral("tab_general"));
    QVERIFY(general);
    general->forceActiveFocus(Qt::TabFocusReason);
    QTest::keyClick(window, Qt::Key_Right);
    QCOMPARE(window->activeFocusItem()->objectName(), QStringLiteral("tab_aiProvider"));
    QVERIFY(ringOf(window->activeFocusItem())->isVisible());
    QTest::keyClick(window, Qt::Key_Left);
    QCOMPARE(window->activeFocusItem(), general);
    QTest::keyClick(window, Qt::Key_Left); // the first tab stays
    QCOMPARE(window->activeFocusItem(), general);

    auto* about = findItem(window->contentItem(), QStringLiteral("tab_about"));
    QVERIFY(about);
    QTest::mouseClick(window, Qt::LeftButton, {}, about->mapToScene(QPointF(about->width() / 2, about->height() / 2)).toPoint());
    QVERIFY(!ringOf(about)->isVisible());
}
