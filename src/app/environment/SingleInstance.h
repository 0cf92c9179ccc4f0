#pragma once
// One running app per user and configuration: a second launch asks the running
// one to show itself and ends. The local socket is only reachable by this user.
#include <QObject>

class QLocalServer;

namespace velmo {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The socket name, distinct per configuration folder.
    explicit SingleInstance(QString name = defaultName(), QObject* parent = nullptr);
    static QString defaultName();

    // True when another instance answered and was asked to show itself.
    bool notifyRunningInstance();
    // Starts answering later launches; false when the socket cannot be created.
    bool listen();

signals:
    void showRequested();

private:
    QString m_name;
    QLocalServer* m_server = nullptr;
};

} // namespace velmo
