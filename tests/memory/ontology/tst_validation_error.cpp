#include "memory/ontology/ValidationError.h"
#include "support/TestEnvironment.h"

using namespace velmo;
using Code = ValidationError::ErrorCode;

class TestValidationError : public QObject {
    Q_OBJECT

private slots:
    void rawValuesRoundTrip()
    {
        QCOMPARE(allErrorCodes().size(), 26);
        QStringList seen;
        for (Code code : allErrorCodes()) {
            const QString raw = rawValue(code);
            QCOMPARE(errorCodeFromRaw(raw), std::optional<Code>(code));
            QVERIFY(!seen.contains(raw));
            seen.append(raw);
        }
        QCOMPARE(rawValue(Code::invalidName), QStringLiteral("invalid-name"));
        QCOMPARE(rawValue(Code::invalidLabels), QStringLiteral("invalid-labels"));
        QCOMPARE(rawValue(Code::arrayLengthOutOfRange), QStringLiteral("array-length-out-of-range"));
        QCOMPARE(int(Code::invalidLabels), 25);
    }

    void rawValueLookupIsExact_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::newRow("upper case") << "Invalid-Name";
        QTest::newRow("underscore") << "invalid_name";
        QTest::newRow("case name") << "invalidName";
        QTest::newRow("trailing blank") << "invalid-name ";
        QTest::newRow("empty") << "";
    }

    void rawValueLookupIsExact()
    {
        QFETCH(QString, raw);
        QVERIFY(!errorCodeFromRaw(raw));
        const QJsonObject json{{"path", "name"}, {"code", raw}, {"message", "m"}};
        QVERIFY(!ValidationError::fromJson(json).ok());
    }

    void results()
    {
        QCOMPARE(ValidationResult::from({}), ValidationResult::ok());
        QVERIFY(ValidationResult::ok().isValid);
        const ValidationError finding{"name", Code::reservedName, "`memory` is reserved.", std::nullopt};
        const ValidationError other{"extends", Code::invalidExtends, "x.", std::nullopt};
        const ValidationResult invalid = ValidationResult::failed(finding);
        QVERIFY(!invalid.isValid);
        const ValidationResult merged = ValidationResult::failed(other).merging(invalid);
        QVERIFY(!merged.isValid);
        QCOMPARE(merged.errors, (QList<ValidationError>{other, finding}));
        QVERIFY(!ValidationResult::ok().merging(invalid).isValid);
        QVERIFY(ValidationResult::ok().merging(ValidationResult::ok()).isValid);
    }

    void jsonForm()
    {
        const ValidationError plain{"attributes.title", Code::requiredMissing, "Required.", std::nullopt};
        const QJsonObject written = plain.toJson().value();
        QVERIFY(!written.contains("context"));
        QCOMPARE(written.value("code").toString(), QStringLiteral("required-missing"));
        QCOMPARE(ValidationError::fromJson(written).value(), plain);

        ValidationError withContext{"pair", Code::invalidPair, "No.", std::nullopt};
        withContext.context = AttributeMap{{"expected_pairs", AnyCodable::Array{"a \u2192 b"}}, {"got", "b \u2192 a"},
            {"max", 2.5}, {"min", 1}};
        const ValidationResult result{false, {plain, withContext}};
        QCOMPARE(ValidationResult::fromJson(result.toJson().value()).value(), result);

        auto list = encodeValidationErrors(result.errors);
        QVERIFY(list.ok());
        QVERIFY(list.value().startsWith('['));
        QCOMPARE(decodeValidationErrors(list.value()).value(), result.errors);

        const QJsonObject nullContext{{"path", ""}, {"code", "type-mismatch"}, {"message", "m"}, {"context", QJsonValue::Null}};
        QVERIFY(!ValidationError::fromJson(nullContext).value().context);
        for (const char* key : {"path", "code", "message"}) {
            QJsonObject missing = written;
            missing.remove(key);
            QVERIFY2(!ValidationError::fromJson(missing).ok(), key);
        }
        QVERIFY(!ValidationResult::fromJson(QJsonObject{{"errors", QJsonArray()}}).ok());
    }

    void formatsDoubles_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 5.0 << "5.0";
        QTest::newRow("zero") << 0.0 << "0.0";
        QTest::newRow("quarter") << 0.25 << "0.25";
        QTest::newRow("negative") << -1.5 << "-1.5";
        QTest::newRow("tenth") << 0.1 << "0.1";
        QTest::newRow("hundred thousand") << 100000.0 << "100000.0";
        QTest::newRow("large") << 1e20 << "1e+20";
    }

    void formatsDoubles()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(formatDouble(value), text);
    }
};

VELMO_TEST_MAIN(TestValidationError)
#include "tst_validation_error.moc"
