#pragma once
// The rules of the app's one ordinary window, the setup gate: until setup is
// complete it shows the setup flow; once it is, it hands the app over to its
// floating panels. The hand-off happens at most once per window: finishing
// setup while the window is shown must not also start the app a second time
// when the window then finds setup complete. Every appearance asks for an
// update check.
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <functional>

namespace velmo {

class SetupGate : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the app")
    Q_PROPERTY(bool setupComplete READ setupComplete NOTIFY setupCompleteChanged)
    // The setup flow's controller of this showing of the window; null while setup is complete.
    Q_PROPERTY(QObject* setupModel READ setupModel NOTIFY setupModelChanged)

public:
    explicit SetupGate(QObject* parent = nullptr);

    bool setupComplete() const { return m_setupComplete; }
    void setSetupComplete(bool complete);
    QObject* setupModel() const { return m_setupModel; }
    // Makes the controller each appearance of the window replaces the last one with.
    void setSetupModelMaker(std::function<QObject*(QObject* parent)> maker) { m_makeSetupModel = std::move(maker); }

    // The window came on screen.
    Q_INVOKABLE void appeared();
    // The content shown once setup is complete came on screen.
    Q_INVOKABLE void readyContentShown();
    // The setup flow reports that it has finished.
    Q_INVOKABLE void setupFlowCompleted();

signals:
    void setupCompleteChanged();
    void setupModelChanged();
    // Setup was complete when the window found it: start the app.
    void alreadySetup();
    // The setup flow finished here: hand over to the panels.
    void setupHandoff();
    void updateCheckRequested();

private:
    bool claimHandoff();

    bool m_setupComplete = false;
    bool m_handedOff = false;
    std::function<QObject*(QObject*)> m_makeSetupModel;
    QPointer<QObject> m_setupModel;
};

} // namespace velmo
