#include "core/NotificationHub.h"
#include "support/TestEnvironment.h"

#include <QSignalSpy>

using namespace velmo;

class TestNotificationHub : public QObject {
    Q_OBJECT
private slots:
    void everyNameHasASignalOfTheSameName()
    {
        const QStringList& names = NotificationHub::names();
        QCOMPARE(names.size(), 24);
        QCOMPARE(names.first(), QStringLiteral("panelsDidShow"));
        QCOMPARE(names.last(), QStringLiteral("navigateToDepartment"));
        const QMetaObject* meta = NotificationHub::shared().metaObject();
        for (const QString& name : names) {
            bool found = false;
            for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
                found |= meta->method(i).methodType() == QMetaMethod::Signal && meta->method(i).name() == name.toLatin1();
            QVERIFY2(found, qPrintable(name));
        }
    }

    void postDeliversPayloads()
    {
        auto& hub = NotificationHub::shared();
        QSignalSpy quote(&hub, &NotificationHub::quoteMessageRequested);
        QSignalSpy written(&hub, &NotificationHub::memoryDidWrite);
        QSignalSpy resized(&hub, &NotificationHub::setupPanelDidResize);
        QSignalSpy department(&hub, &NotificationHub::navigateToDepartment);
        QVERIFY(hub.post(QStringLiteral("quoteMessageRequested"), QStringLiteral("hello")));
        QVERIFY(hub.post(QStringLiteral("memoryDidWrite")));
        QVERIFY(hub.post(QStringLiteral("setupPanelDidResize"), QVariantMap{{QStringLiteral("size"), QSizeF(640, 480)}}));
        QCOMPARE(quote.size(), 1);
        QCOMPARE(quote[0][0].toString(), QStringLiteral("hello"));
        QCOMPARE(written.size(), 1);
        QVERIFY(hub.post(QStringLiteral("navigateToDepartment"), QStringLiteral("sales")));
        QCOMPARE(department.size(), 1);
        QCOMPARE(department[0][0].toString(), QStringLiteral("sales"));
        QCOMPARE(resized[0][0].toMap().value(QStringLiteral("size")).toSizeF(), QSizeF(640, 480));
    }

    void unknownNameIsRefused() { QVERIFY(!NotificationHub::shared().post(QStringLiteral("panelsDidHide"))); }
};

VELMO_TEST_MAIN(TestNotificationHub)
#include "tst_notification_hub.moc"
