// The rules behind the last setup steps: the key chips of bound hotkeys, the
// shortcut lists, the mockup frames of each layout, and the card's size
// report that the window follows.
#include "core/NotificationHub.h"
#include "onboarding/PanelLayoutMockupGeometry.h"
#include "onboarding/SetupKeyGuide.h"
#include "onboarding/SetupViewModel.h"
#include "SetupFakes.h"

#include <QSignalSpy>
#include <QtTest>

using namespace velmo;
using namespace velmo::test;
using K = SetupState::Kind;

namespace {

SetupViewModelParts partsOver(FakeHost& host)
{
    SetupViewModelParts parts;
    parts.agentTool = host.tool;
    parts.configurator = host.config;
    parts.host = &host;
    parts.downloader = std::make_shared<FakeDownloader>();
    parts.signIn = std::make_shared<FakeSignIn>();
    parts.clock = std::make_shared<FakeClock>();
    return parts;
}

} // namespace

class TestSetupLayout : public QObject {
    Q_OBJECT
private slots:
    void chipsSplitDisplayText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("chips");
        QTest::newRow("toggle") << "Ctrl+Alt+Space" << QStringList{"Ctrl", "Alt", "Space"};
        QTest::newRow("plus key") << "Ctrl++" << QStringList{"Ctrl", "+"};
        QTest::newRow("backtick") << "Ctrl+Alt+`" << QStringList{"Ctrl", "Alt", "`"};
        QTest::newRow("single") << "F5" << QStringList{"F5"};
        QTest::newRow("empty") << "" << QStringList{};
    }
    void chipsSplitDisplayText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, chips);
        QCOMPARE(SetupKeyGuide::chips(text), chips);
    }

    void shortcutListsFollowTheBoundKeys()
    {
        SetupKeyGuide guide;
        guide.toggleKeys = {"Super", "V"};
        guide.focusChatKeys = {"Ctrl", "Alt", "F"};
        const auto layout = guide.layoutShortcuts();
        QCOMPARE(layout.size(), 5);
        QCOMPARE(layout[0].keys, QStringList({"Super", "V"}));
        QCOMPARE(layout[0].label, QStringLiteral("Show / hide Velmo"));
        QCOMPARE(layout[1].keys, QStringList({"Ctrl", "Alt", "F"}));
        QCOMPARE(layout[2].keys, QStringList({"Shift", "Tab"}));
        QCOMPARE(layout[4].label, QStringLiteral("Cycle layout theme"));
        const auto handoff = guide.handoffShortcuts();
        QCOMPARE(handoff.size(), 3);
        QCOMPARE(handoff[0].keys, QStringList({"Ctrl", "Alt", "F"}));
        QCOMPARE(handoff[2].label, QStringLiteral("Push to talk (hold)"));
        // No symbol of another platform's keyboard is shown.
        for (const auto& s : layout + handoff)
            for (const QString& key : s.keys)
                QVERIFY2(!key.contains(u'⌥') && !key.contains(u'§') && !key.contains(u'⌘'), qPrintable(key));
    }

    void handoffTextSaysWhereVelmoLives()
    {
        QVERIFY(SetupKeyGuide::handoffMessage(true).contains(QStringLiteral("tray")));
        QVERIFY(SetupKeyGuide::handoffMessage(false).contains(QStringLiteral("hotkey is the way back")));
        QVERIFY(SetupKeyGuide::handoffTitle(false) != SetupKeyGuide::handoffTitle(true));
    }

    // The hand-off step points at the tray icon: the icon is asked for as the
    // step is reached, before it shows, and the step's words follow whether
    // the icon shows from then on.
    void handoffHintFollowsTheTrayIcon_data()
    {
        QTest::addColumn<bool>("hasTray");
        QTest::newRow("tray") << true;
        QTest::newRow("no tray") << false;
    }
    void handoffHintFollowsTheTrayIcon()
    {
        QFETCH(bool, hasTray);
        FakeHost host;
        host.hasTray = hasTray;
        SetupViewModel model(partsOver(host));
        model.setState(SetupState::of(K::layoutHotkeys));
        QCOMPARE(host.trayIconRequests, 0);
        QVERIFY(!model.trayIconShown());

        QString titleAsShown;
        QString messageAsShown;
        connect(&model, &SetupViewModel::stateChanged, this, [&] {
            titleAsShown = model.handoffTitle();
            messageAsShown = model.handoffMessage();
        });
        model.proceedToHandoff();
        QCOMPARE(model.state().kind, K::handoff);
        QCOMPARE(host.trayIconRequests, 1);
        QCOMPARE(model.trayIconShown(), hasTray);
        QCOMPARE(titleAsShown, SetupKeyGuide::handoffTitle(hasTray));
        QCOMPARE(messageAsShown.contains(QStringLiteral("Look for the icon")), hasTray);

        // The icon goes (hidden in the settings, or its tray ended) or comes later.
        QSignalSpy changed(&model, &SetupViewModel::trayIconShownChanged);
        host.setTrayIconShown(!hasTray);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(model.handoffTitle(), SetupKeyGuide::handoffTitle(!hasTray));
        QCOMPARE(model.handoffMessage(), SetupKeyGuide::handoffMessage(!hasTray));

        // A window shown again reads the icon as it is.
        SetupViewModel again(partsOver(host));
        QCOMPARE(again.trayIconShown(), !hasTray);
    }

    void headerFrames_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<QRectF>("chat");
        QTest::addColumn<QRectF>("project");
        // 160 × 110 gives w = 148, h = 98.
        QTest::newRow("fullHeight") << int(PanelLayout::fullHeight) << QRectF(6, 6, 59.2, 98) << QRectF(117, 6, 37, 98);
        QTest::newRow("compact") << int(PanelLayout::compact) << QRectF(6, 104 - 76.44, 59.2, 76.44)
                                 << QRectF(117, 104 - 76.44, 37, 76.44);
        const double x0 = (160 - (66.6 + 4 + 26.64)) / 2;
        QTest::newRow("docked") << int(PanelLayout::docked) << QRectF(x0, 104 - 44.1, 66.6, 44.1)
                                << QRectF(x0 + 66.6 + 4, 104 - 53.9, 26.64, 53.9);
        QTest::newRow("zen") << int(PanelLayout::zen) << QRectF(6, 6, 94.72, 98) << QRectF(154 - 48.84, 6, 48.84, 98);
        QTest::newRow("spotlight") << int(PanelLayout::spotlight)
                                   << QRectF((160 - 78.44) / 2, (110 - 32.34) / 2, 78.44, 32.34) << QRectF(170, 0, 0, 0);
    }
    void headerFrames()
    {
        QFETCH(int, layout);
        QFETCH(QRectF, chat);
        QFETCH(QRectF, project);
        const MockupFrames frames = headerMockupFrames(PanelLayout(layout), 160, 110);
        const auto near = [](const QRectF& a, const QRectF& b) {
            return qAbs(a.x() - b.x()) < 1e-6 && qAbs(a.y() - b.y()) < 1e-6 && qAbs(a.width() - b.width()) < 1e-6
                && qAbs(a.height() - b.height()) < 1e-6;
        };
        QVERIFY2(near(frames.chat, chat), qPrintable(QString("%1,%2 %3x%4").arg(frames.chat.x()).arg(frames.chat.y()).arg(frames.chat.width()).arg(frames.chat.height())));
        QVERIFY(near(frames.project, project));
    }

    void cardFramesStayInsideTheirInset()
    {
        for (int layout = 0; layout <= int(PanelLayout::spotlight); ++layout) {
            const MockupFrames f = cardMockupFrames(PanelLayout(layout), 48, 36);
            QVERIFY(f.chat.width() > 0);
            if (PanelLayout(layout) == PanelLayout::spotlight) {
                QVERIFY(f.project.isNull());
                QCOMPARE(f.chat.center(), QPointF(24, 18));
            } else {
                QCOMPARE(f.project.left() - f.chat.right(), 2.0);
            }
        }
        QCOMPARE(cardMockupFrames(PanelLayout::fullHeight, 48, 36).chat.topLeft(), QPointF(3, 3));
        // Compact and docked sit on the bottom inset.
        QCOMPARE(cardMockupFrames(PanelLayout::compact, 48, 36).chat.bottom(), 33.0);
        QCOMPARE(cardMockupFrames(PanelLayout::docked, 48, 36).chat.bottom(), 33.0);
    }

    void themesOfferFiveWithoutSolidSnake()
    {
        const QVariantList themes = PanelLayoutMockupGeometry::themeOptions();
        QCOMPARE(themes.size(), 5);
        QStringList names;
        for (const QVariant& t : themes) {
            QVERIFY(t.toMap().value("style").toInt() != int(LayoutStyle::solidSnake));
            names << t.toMap().value("name").toString();
        }
        QCOMPARE(names, QStringList({"Deep Ocean", "Labradorite", "Smoky Quartz", "Matrix", "Rose Gold"}));
        QCOMPARE(PanelLayoutMockupGeometry::layoutOptions().size(), 5);
        QCOMPARE(mockupOutlineColor(LayoutStyle::matrix), QColor::fromRgbF(0, 1, 0.4f, 0.3f));
    }

    void panelSizeIsPostedOnlyWhenUsableAndNew()
    {
        FakeHost host;
        SetupViewModel model(partsOver(host));
        QSignalSpy posted(&NotificationHub::shared(), &NotificationHub::setupPanelDidResize);
        model.reportPanelSize(620, 520);
        model.reportPanelSize(620, 520);
        model.reportPanelSize(0, 0);
        model.reportPanelSize(620, 0);
        model.reportPanelSize(0, 300);
        QCOMPARE(posted.size(), 1);
        QCOMPARE(posted.at(0).at(0).toMap().value("size").toSizeF(), QSizeF(620, 520));
        model.reportPanelSize(620, 494);
        QCOMPARE(posted.size(), 2);
        QCOMPARE(model.lastReportedPanelSize(), QSizeF(620, 494));
    }
};

QTEST_GUILESS_MAIN(TestSetupLayout)
#include "tst_setup_layout.moc"
