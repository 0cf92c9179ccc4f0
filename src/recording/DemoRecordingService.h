#pragma once
// The demo recorder: starts and stops the screen capture, keeps the activity
// log beside it, writes the log as JSON next to the movie and, when asked,
// re-renders the movie. Settings are read afresh whenever one is needed.
// A toggle that arrives while a start or stop is still under way is ignored.
// Failures and finished files reach the user through the notifier.
#include "recording/CaptureEngine.h"
#include "recording/DemoRecordingState.h"
#include "recording/PostProcessor.h"
#include "recording/TimestampLogger.h"
#include "recording/UIStateTracker.h"

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <QtQml/qqmlregistration.h>

namespace velmo {

class SettingsStore;

// Where the recorder's outcomes are shown (the tray in the app).
class RecordingNotifier {
public:
    virtual ~RecordingNotifier() = default;
    virtual void notify(const QString& title, const QString& message) = 0;
};

class DemoRecordingService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the app environment")
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY stateChanged)
    Q_PROPERTY(double recordingDuration READ recordingDuration NOTIFY recordingDurationChanged)
    Q_PROPERTY(QString durationText READ durationText NOTIFY recordingDurationChanged)

public:
    using PostProcess = std::function<QCoro::Task<std::variant<QString, PostProcessorFailure>>(
        QString, TimestampLog, QString, PostProcessingOptions)>;

    struct Parts {
        std::unique_ptr<CaptureEngine> engine;     // the real display capture when empty
        PostProcess postProcess;                   // the real post-processor when empty
        std::function<QDateTime()> clock;          // the system clock when empty
        std::unique_ptr<IdleTimer> idleTimer;      // a real timer when empty
        UIStateTracker::WindowSource windows;          // the app's windows when empty
    };

    static constexpr const char* kTitle = "Demo Recording";

    explicit DemoRecordingService(SettingsStore& settings, Parts parts = {}, QObject* parent = nullptr);
    ~DemoRecordingService() override;

    const DemoRecordingState& state() const { return m_state; }
    bool isRecording() const { return m_state.kind == DemoRecordingState::Kind::recording; }
    bool isBusy() const { return m_starting || m_stopping; }
    double recordingDuration() const { return m_duration; }
    QString durationText() const { return formattedDuration(m_duration); }
    std::optional<QString> movPath() const { return m_movPath; }
    const std::optional<TimestampLog>& timestampLog() const { return m_log; }
    TimestampLogger& timestampLogger() { return *m_logger; }
    void setNotifier(std::shared_ptr<RecordingNotifier> notifier) { m_notifier = std::move(notifier); }
    UIStateTracker& uiStateTracker() { return *m_tracker; }
    // The key the hint names, as the hotkey listener has it bound.
    void setHotkeyText(const QString& text) { m_hotkeyText = text; }

    // The hotkey: records only while enabled in the settings, else a hint; stop always works.
    QCoro::Task<> toggleFromHotkey();
    QCoro::Task<> toggleRecording();
    QCoro::Task<> stopRecording();
    Q_INVOKABLE void requestStop();
    // The app is quitting: a running recording is stopped as the hotkey stops
    // it (the movie finished, its log written) and waited for, at most
    // `limit` (a little over the capture's own stop limits); the re-render is
    // left for later.
    static constexpr std::chrono::milliseconds kQuitStopLimit{15'000};
    void finishBeforeQuit(std::chrono::milliseconds limit = kQuitStopLimit);

    // Activity hooks; each acts only while recording.
    void recordAIGenerating(const QString& agentId);
    void recordAIToolUse(const QString& agentId);
    void recordAIFinished(std::optional<qint64> tokens = std::nullopt);
    // The chat: a turn was sent to this agent, or the input's text changed.
    void noteAgentGenerating(const QString& agentId);
    void noteUserInput();

    static QString processedPath(const QString& movie);
    static QString logPath(const QString& movie);

signals:
    void stateChanged();
    void recordingDurationChanged();

private:
    QCoro::Task<> startRecording();
    QCoro::Task<> finishRecording(bool mayPostProcess);
    void captureFailed(const CaptureFailure& failure);
    QCoro::Task<> postProcess(QString movie, TimestampLog log);
    void setState(const DemoRecordingState& state);
    void writeLog(const QString& movie, const TimestampLog& log);
    void tick();
    void tell(const QString& message);

    SettingsStore& m_settings;
    std::unique_ptr<CaptureEngine> m_engine;
    PostProcess m_postProcess;
    std::function<QDateTime()> m_clock;
    std::unique_ptr<UIStateTracker> m_tracker;
    std::unique_ptr<TimestampLogger> m_logger;
    std::shared_ptr<RecordingNotifier> m_notifier;
    DemoRecordingState m_state;
    double m_duration = 0;
    QTimer m_durationTimer;
    std::optional<QString> m_movPath;
    std::optional<TimestampLog> m_log;
    bool m_starting = false;
    bool m_stopping = false;
    QString m_hotkeyText = QStringLiteral("Ctrl+Alt+R");
};

} // namespace velmo
