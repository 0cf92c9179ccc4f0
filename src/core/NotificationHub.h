#pragma once
// One app-wide object with a signal per notification name: commands and
// events that cross subsystems without a direct reference.
#include <QObject>
#include <QSizeF>
#include <QStringList>
#include <QVariant>

namespace velmo {

class NotificationHub : public QObject {
    Q_OBJECT
public:
    static NotificationHub& shared();

    // The twenty-four names in declaration order; each value equals its identifier.
    static const QStringList& names();

    // Emits the signal of `name` with its payload (a text for the five text-carrying
    // names, a QSizeF for setupPanelDidResize). Returns false for an unknown name.
    bool post(const QString& name, const QVariant& payload = {});

signals:
    void panelsDidShow();
    void openSettingsRequested();
    void focusChatInputRequested();
    void projectDidInitialize();
    void quoteMessageRequested(const QString& text);
    void agentDidCreateFile(const QString& path);
    void closeThreadRequested();
    void openContentLibrary();
    void reopenAnalysisPanel();
    void panelLayoutDidChange();
    void toggleBrowserPanel();
    void toggleProjectPanel();
    void zenVideoDidChange();
    void toggleZenModeRequested();
    void pushToTalkTranscriptionReady(const QString& transcript);
    void toggleCalendarPanel();
    void toggleMemoryInspectorPanel();
    void toggleKnowledgeGraphPanel();
    void memoryInspectorOpenEntity(const QString& entityId);
    void memoryDidWrite();
    void browserCompactDidChange();
    void cycleChatModeRequested();
    // The "size" user information; absent when the poster gave none.
    void setupPanelDidResize(const QVariantMap& userInfo);
    // The project file explorer shows the folder of the department with this id.
    void navigateToDepartment(const QString& departmentId);

private:
    NotificationHub() = default;
};

} // namespace velmo
