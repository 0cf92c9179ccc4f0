#pragma once
// The pairing prompt's state: who asks, the key's fingerprint (and, for a
// known device with a new key, the one it was approved with), the transport,
// and the answer. Reject is the default; no answer within 120 s rejects.
// The name comes from the phone itself: the prompt says so and shortens it.
// The window only shows these and calls approve() or reject().
#include "relay/DeviceApprovalRequest.h"

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace velmo {

class DeviceApprovalPrompt : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the relay")
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString fingerprint READ fingerprint CONSTANT)
    Q_PROPERTY(QString previousFingerprint READ previousFingerprint CONSTANT)
    Q_PROPERTY(bool isKeyChange READ isKeyChange CONSTANT)
    Q_PROPERTY(QString transport READ transport CONSTANT)
    Q_PROPERTY(bool showsAdminWarning READ showsAdminWarning CONSTANT)
    Q_PROPERTY(int secondsLeft READ secondsLeft NOTIFY secondsLeftChanged)

public:
    static constexpr int kTimeoutSeconds = 120;
    // The longest device name shown, in characters as the user sees them.
    static constexpr int kMaxNameLength = 40;

    DeviceApprovalPrompt(DeviceApprovalRequest request, std::function<void(bool)> answer, QObject* parent = nullptr);

    QString title() const;
    QString message() const;
    QString fingerprint() const { return m_request.fingerprint; }
    QString previousFingerprint() const { return m_request.previousFingerprint; }
    bool isKeyChange() const { return m_request.isKeyChange(); }
    QString transport() const { return m_request.transport; }
    bool showsAdminWarning() const { return m_request.adminMode; }
    int secondsLeft() const { return m_secondsLeft; }
    bool isAnswered() const { return !m_answer; }

    // A name a phone reported, as the prompt and the approved devices show it:
    // on one line, cut after kMaxNameLength characters as seen.
    static QString shownName(const QString& reported);

    Q_INVOKABLE void approve() { finish(true); }
    Q_INVOKABLE void reject() { finish(false); }

signals:
    void secondsLeftChanged();
    void finished(bool approved);

private:
    void finish(bool approved);

    DeviceApprovalRequest m_request;
    std::function<void(bool)> m_answer;
    QTimer m_tick;
    int m_secondsLeft = kTimeoutSeconds;
};

} // namespace velmo
