#pragma once
// The state of the row that tells what the agent is doing: whether the icon
// pulses and which parts show. Every change of the step (also from one tool to
// another) stops the pulse and, unless the agent went idle, starts it again
// from rest; pulseRestarts counts those starts. A step arrives as two values
// (idle and stepKey) that bindings update one after the other, so the pulse
// follows them once the event loop comes round, not after each half.
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace velmo {

class ProcessingStatus : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool idle READ idle WRITE setIdle NOTIFY idleChanged)
    // Anything that tells one step from another: a text or a counter.
    Q_PROPERTY(QVariant stepKey READ stepKey WRITE setStepKey NOTIFY stepKeyChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
    Q_PROPERTY(bool isAnimating READ isAnimating NOTIFY isAnimatingChanged)
    Q_PROPERTY(int pulseRestarts READ pulseRestarts NOTIFY pulseRestartsChanged)
    Q_PROPERTY(bool showsIndicators READ showsIndicators NOTIFY idleChanged)
    Q_PROPERTY(bool showsDescription READ showsDescription NOTIFY showsDescriptionChanged)

public:
    using QObject::QObject;

    bool idle() const { return m_idle; }
    void setIdle(bool idle);
    QVariant stepKey() const { return m_stepKey; }
    void setStepKey(const QVariant& key);
    QString description() const { return m_description; }
    void setDescription(const QString& description);

    bool isAnimating() const { return m_isAnimating; }
    int pulseRestarts() const { return m_pulseRestarts; }
    // The pulsing circle and the dots show only while the agent works.
    bool showsIndicators() const { return !m_idle; }
    bool showsDescription() const { return !m_idle && !m_description.isEmpty(); }

    void classBegin() override {}
    void componentComplete() override;

signals:
    void idleChanged();
    void stepKeyChanged();
    void descriptionChanged();
    void isAnimatingChanged();
    void pulseRestartsChanged();
    void showsDescriptionChanged();

private:
    void scheduleStepChange();
    void applyStep();
    void setAnimating(bool animating);

    bool m_idle = true;
    QVariant m_stepKey;
    QString m_description;
    bool m_isAnimating = false;
    int m_pulseRestarts = 0;
    bool m_shown = false;
    bool m_stepChangePending = false;
    bool m_appliedIdle = true;
    QVariant m_appliedKey;
};

} // namespace velmo
