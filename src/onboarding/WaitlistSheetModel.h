#pragma once
// The waitlist sheet of one coming-soon template: the typed address, where the
// submission stands, and what the sheet shows for it. A new sheet starts empty
// and idle; closing it does not cancel a request under way.
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

class QNetworkAccessManager;

namespace velmo {

class WaitlistSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Opened by the template chooser")
    Q_PROPERTY(QString templateName READ templateName CONSTANT)
    Q_PROPERTY(QString descriptionText READ descriptionText CONSTANT)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(SubmitState state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool canJoin READ canJoin NOTIFY canJoinChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(bool succeeded READ succeeded NOTIFY stateChanged)
    Q_PROPERTY(bool showsError READ showsError NOTIFY stateChanged)

public:
    enum class SubmitState { idle, loading, success, error };
    Q_ENUM(SubmitState)

    WaitlistSheetModel(QString templateName, QNetworkAccessManager* network, QUrl endpoint, int timeoutMs,
        QObject* parent = nullptr);

    const QString& templateName() const { return m_templateName; }
    QString descriptionText() const;
    const QString& email() const { return m_email; }
    void setEmail(const QString& email);
    SubmitState state() const { return m_state; }
    // An address with an at sign, as typed, and no request under way.
    bool canJoin() const;
    bool loading() const { return m_state == SubmitState::loading; }
    bool succeeded() const { return m_state == SubmitState::success; }
    bool showsError() const { return m_state == SubmitState::error; }

    // Sends the address; does nothing while it cannot join.
    Q_INVOKABLE void join();
    // Cancel and Done: the owner closes the sheet.
    Q_INVOKABLE void close();

signals:
    void emailChanged();
    void stateChanged();
    void canJoinChanged();
    void closeRequested();

private:
    void setState(SubmitState state);

    QString m_templateName;
    QPointer<QNetworkAccessManager> m_network;
    QUrl m_endpoint;
    int m_timeoutMs;
    QString m_email;
    SubmitState m_state = SubmitState::idle;
};

} // namespace velmo
