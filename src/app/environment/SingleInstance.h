#pragma once
// One running app per user and configuration: a second launch asks the running
// one to show itself and ends. Which one runs is decided by the store's lock,
// however close together they start; the local socket only carries the
// request. It lives in the user's private runtime folder, is only reachable
// by this user, and a later launch tells nothing to a socket whose listener
// is another user's.
#include "persistence/StoreError.h"

#include <QObject>
#include <memory>

class QLocalServer;

namespace velmo {

class StoreLock;

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The socket's path, distinct per configuration folder.
    explicit SingleInstance(QString name = defaultName(), QObject* parent = nullptr);
    ~SingleInstance() override;
    static QString defaultName();

    enum class Claim { first, handedOver, notAnswered, lockFailed };
    // Takes the lock beside the store at `storePath`; the holder answers later
    // launches from then on. A later launch asks the holder to show itself.
    Claim claim(const QString& storePath);
    // Why the claim did not give this process the store, in words.
    QString claimText(Claim claim) const;
    // Why the lock beside the store could not be taken (lockFailed), for the
    // store's failure window.
    StoreFailure lockFailure() const;

    // True when another instance answered and was asked to show itself.
    bool notifyRunningInstance();
    // Starts answering later launches; false when the socket cannot be created.
    bool listen();

signals:
    void showRequested();

private:
    QString m_name;
    QLocalServer* m_server = nullptr;
    std::unique_ptr<StoreLock> m_lock;
    bool m_foreignSocketTold = false;
};

} // namespace velmo
