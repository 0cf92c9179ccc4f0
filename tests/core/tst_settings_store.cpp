#include "core/SettingsStore.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

using namespace velmo;

class TestSettingsStore : public QObject {
    Q_OBJECT
private slots:
    void valuesKeepTheirTypesAcrossReopen()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.json"));
        {
            SettingsStore store(path);
            store.setValue(QStringLiteral("developerMode"), true);
            store.setValue(QStringLiteral("chatCutoffLimit"), 50);
            store.setValue(QStringLiteral("silence"), 2.5);
            store.setValue(QStringLiteral("name"), QStringLiteral("Ann"));
            store.setValue(QStringLiteral("ids"), QStringList{QStringLiteral("a"), QStringLiteral("b")});
            store.setValue(QStringLiteral("binding"), QByteArray("{\"keyCode\":49}"));
            store.setValue(QStringLiteral("dismissedAt"), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC));
        }
        SettingsStore reopened(path);
        QCOMPARE(reopened.value(QStringLiteral("developerMode")).typeId(), int(QMetaType::Bool));
        QCOMPARE(reopened.intValue(QStringLiteral("chatCutoffLimit"), 0), 50);
        QCOMPARE(reopened.doubleValue(QStringLiteral("silence"), 0), 2.5);
        QCOMPARE(reopened.stringValue(QStringLiteral("name")), QStringLiteral("Ann"));
        QCOMPARE(reopened.stringListValue(QStringLiteral("ids")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(reopened.dataValue(QStringLiteral("binding")).value(), QByteArray("{\"keyCode\":49}"));
        QCOMPARE(reopened.dateValue(QStringLiteral("dismissedAt")).value(), QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5), Qt::UTC));
    }

    void illTypedOrMissingValuesYieldTheFallback()
    {
        QTemporaryDir dir;
        SettingsStore store(dir.filePath(QStringLiteral("s.json")));
        store.setValue(QStringLiteral("flag"), QStringLiteral("yes"));
        store.setValue(QStringLiteral("count"), 2.5);
        store.setValue(QStringLiteral("list"), QVariantList{1, QStringLiteral("x")});
        QCOMPARE(store.boolValue(QStringLiteral("flag"), true), true);
        QCOMPARE(store.intValue(QStringLiteral("count"), 7), 7);
        QCOMPARE(store.stringValue(QStringLiteral("count"), QStringLiteral("d")), QStringLiteral("d"));
        QCOMPARE(store.stringListValue(QStringLiteral("list"), {QStringLiteral("z")}), QStringList{QStringLiteral("z")});
        QCOMPARE(store.boolValue(QStringLiteral("missing"), false), false);
        QVERIFY(!store.dataValue(QStringLiteral("flag")));
    }

    void projectKeysAreStoredVerbatimAsFlatKeys()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("s.json"));
        const QString key = SettingsStore::projectKey(QStringLiteral("agentNumberBindings"), QStringLiteral("/home/ann/shop"));
        QCOMPARE(key, QStringLiteral("agentNumberBindings./home/ann/shop"));
        {
            SettingsStore store(path);
            store.setValue(key, QVariantMap{{QStringLiteral("1"), QStringLiteral("eng/lead")}});
            store.setValue(QStringLiteral("odd\\key//x"), 1);
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject json = QJsonDocument::fromJson(file.readAll()).object();
        QVERIFY(json.contains(key));
        QVERIFY(json.contains(QStringLiteral("odd\\key//x")));
        SettingsStore reopened(path);
        QCOMPARE(reopened.mapValue(key).value(QStringLiteral("1")).toString(), QStringLiteral("eng/lead"));
        QVERIFY(reopened.keys().contains(key));
    }

    void clearErasesEverything()
    {
        QTemporaryDir dir;
        SettingsStore store(dir.filePath(QStringLiteral("s.json")));
        store.setValue(QStringLiteral("a"), 1);
        store.clear();
        QVERIFY(store.keys().isEmpty());
        QVERIFY(!store.contains(QStringLiteral("a")));
    }
};

VELMO_TEST_MAIN(TestSettingsStore)
#include "tst_settings_store.moc"
