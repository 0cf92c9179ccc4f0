// Record ids: random version-4 UUIDs in the text forms the stores keep.
#include "core/RecordId.h"
#include "support/TestEnvironment.h"

#include <QRegularExpression>
#include <QSet>

using namespace velmo;

class TestRecordId : public QObject {
    Q_OBJECT
private slots:
    void idsAreDistinctVersion4Uuids()
    {
        QSet<QUuid> seen;
        for (int i = 0; i < 10000; ++i) {
            const QUuid id = newRecordUuid();
            QCOMPARE(id.version(), QUuid::Random);
            QCOMPARE(id.variant(), QUuid::DCE);
            seen.insert(id);
        }
        QCOMPARE(seen.size(), 10000);
    }

    void textFormsHaveNoBracesAndTheAskedCase()
    {
        const QRegularExpression upper(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"));
        const QRegularExpression lower(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
        QVERIFY(upper.match(newRecordIdText(true)).hasMatch());
        QVERIFY(lower.match(newRecordIdText(false)).hasMatch());
        QCOMPARE(QUuid::fromString(newRecordIdText(true)).version(), QUuid::Random);
    }
};

VELMO_TEST_MAIN(TestRecordId)
#include "tst_record_id.moc"
