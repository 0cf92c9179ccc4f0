#pragma once
// Secrets (tokens, keys) kept out of settings and logs: in the Secret Service
// through libsecret when a session bus offers one, else in a 0600 file under
// ~/.velmo with a warning logged once.
#include <QString>
#include <optional>

namespace velmo {

class SecretStore {
public:
    // The app's store: items under the service attribute "org.velmo.Velmo".
    static SecretStore& shared();
    // A store whose fallback file lives in `folder` (tests).
    explicit SecretStore(QString fallbackFolder, bool useSecretService = true);

    bool store(const QString& account, const QString& secret);
    std::optional<QString> read(const QString& account) const;
    void remove(const QString& account);
    // Deletes every item of the app's service, whatever its account.
    void deleteAll();

    bool usesSecretService() const;
    QString fallbackFilePath() const;

private:
    QString m_fallbackFolder;
    bool m_useSecretService;
};

} // namespace velmo
