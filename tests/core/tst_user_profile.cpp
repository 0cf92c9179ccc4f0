#include "core/UserProfile.h"
#include "support/TestEnvironment.h"

using namespace velmo;

class TestUserProfile : public QObject {
    Q_OBJECT
private slots:
    void localesAndModesMatchExactly()
    {
        QCOMPARE(appLocaleFromRaw(QStringLiteral("pt")), std::optional(AppLocale::pt));
        QVERIFY(!appLocaleFromRaw(QStringLiteral("PT")));
        QVERIFY(!appLocaleFromRaw(QStringLiteral("pt-BR")));
        QVERIFY(!appLocaleFromRaw(QString()));
        QCOMPARE(displayName(AppLocale::he), QStringLiteral("Hebrew"));
        QCOMPARE(allAppLocales().size(), 7);
        QCOMPARE(userModeFromRaw(QStringLiteral("admin")), std::optional(UserMode::admin));
        QCOMPARE(userModeFromRaw(QStringLiteral("default")), std::optional(UserMode::default_));
        QVERIFY(!userModeFromRaw(QStringLiteral("Admin")));
    }

    void userJson()
    {
        const QByteArray full = R"({"id":"u1","email":"a@b.c","name":"Ann","locale":"de","createdAt":"2026-01-01T00:00:00Z","contentPillars":["x"]})";
        const auto user = User::fromJson(QJsonDocument::fromJson(full).object());
        QVERIFY(user);
        QCOMPARE(user->locale, AppLocale::de);
        QVERIFY(!user->brandVoice);
        QCOMPARE(user->contentPillars.value(), QStringList{QStringLiteral("x")});
        const QJsonObject encoded = user->toJson();
        QVERIFY(!encoded.contains(QStringLiteral("brandVoice")));
        QCOMPARE(User::fromJson(encoded)->toJson(), encoded);

        QJsonObject missingEmail = encoded;
        missingEmail.remove(QStringLiteral("email"));
        QVERIFY(!User::fromJson(missingEmail));
    }
};

VELMO_TEST_MAIN(TestUserProfile)
#include "tst_user_profile.moc"
