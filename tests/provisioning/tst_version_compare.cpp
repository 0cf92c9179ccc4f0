#include "provisioning/VersionCompare.h"
#include "support/TestEnvironment.h"

using namespace velmo;

class TestVersionCompare : public QObject {
    Q_OBJECT
private slots:
    void compare_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("result");
        QTest::newRow("missing parts are zero") << "1.2" << "1.2.0" << 0;
        QTest::newRow("numeric order") << "1.10.0" << "1.9.9" << 1;
        QTest::newRow("release after prerelease") << "2.0.0" << "2.0.0-beta" << 1;
        QTest::newRow("prerelease before release") << "2.0.0-beta" << "2.0.0" << -1;
        QTest::newRow("prerelease texts not compared") << "2.0.0-beta.1" << "2.0.0-beta.2" << 0;
        QTest::newRow("numbers decide first") << "1.0.0-rc1" << "0.9.9" << 1;
        QTest::newRow("letter piece drops out") << "1.x.3" << "1.3" << 0;
        QTest::newRow("prefixed piece drops out") << "ver1.2" << "1.2" << 1;
        QTest::newRow("blank makes a piece drop") << "1.2 " << "1.2" << -1;
        QTest::newRow("empty against zeros") << "" << "0.0" << 0;
        QTest::newRow("empty base prerelease") << "-beta" << "0" << -1;
        QTest::newRow("leading zeros") << "007.1" << "7.1" << 0;
        QTest::newRow("only the first dash splits") << "1.2-a-b" << "1.2" << -1;
        QTest::newRow("plus sign allowed") << "+2" << "2" << 0;
        QTest::newRow("lone plus drops out") << "1.+.2" << "1.2" << 0;
        QTest::newRow("overflow drops out") << "1.99999999999999999999.3" << "1.3" << 0;
        QTest::newRow("empty pieces skipped") << ".1..2." << "1.2" << 0;
    }
    void compare()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, result);
        QCOMPARE(compareVersions(a, b), result);
        QCOMPARE(compareVersions(b, a), -result);
    }
};

VELMO_TEST_MAIN(TestVersionCompare)
#include "tst_version_compare.moc"
