#include "platform/SecretStore.h"
#include "support/TestEnvironment.h"

#include <QFileInfo>
#include <QTemporaryDir>

using namespace velmo;

class TestSecretStore : public QObject {
    Q_OBJECT
private slots:
    void fileFallbackIsPrivateAndWipeable()
    {
        QTemporaryDir dir;
        SecretStore store(dir.filePath(QStringLiteral("velmo")), false);
        QVERIFY(!store.usesSecretService());
        QVERIFY(store.store(QStringLiteral("relay"), QStringLiteral("s3cret")));
        QVERIFY(store.store(QStringLiteral("other"), QStringLiteral("x")));
        QCOMPARE(store.read(QStringLiteral("relay")), std::optional<QString>(QStringLiteral("s3cret")));
        QCOMPARE(QFileInfo(store.fallbackFilePath()).permissions() & 0x0077, QFileDevice::Permissions());
        store.remove(QStringLiteral("other"));
        QVERIFY(!store.read(QStringLiteral("other")));
        store.deleteAll();
        store.deleteAll(); // a second wipe is harmless
        QVERIFY(!store.read(QStringLiteral("relay")));
    }

    void withoutASessionBusTheServiceIsNotUsed()
    {
        QTemporaryDir dir;
        SecretStore store(dir.path(), true);
        QVERIFY(!store.usesSecretService());
    }
};

VELMO_TEST_MAIN(TestSecretStore)
#include "tst_secret_store.moc"
