#pragma once
// The Hotkey tab's state: the "Enable global hotkeys" switch, the four
// recorded combinations and the fixed push-to-talk keys, each written through at once and handed to the
// running hotkey listener, so a change works without a restart. While a
// combination is being recorded the listener lets go of its keys and every key
// press of the app goes to the recorder.
#include "platform/HotkeyBinding.h"
#include "platform/HotkeyControl.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <functional>

class QKeyEvent;

namespace velmo {

class SettingsStore;

class HotkeySettingsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the settings window")
    Q_PROPERTY(bool isEnabled READ isEnabled WRITE setEnabled NOTIFY isEnabledChanged)
    // One label per row, in row order: "Ctrl+Alt+Space", or "Press keys..." while recording.
    Q_PROPERTY(QStringList labels READ labels NOTIFY bindingsChanged)
    Q_PROPERTY(QStringList rowTitles READ rowTitles CONSTANT)
    // The keys bound at every launch, shown and not recorded: {"title", "keys"} per row.
    Q_PROPERTY(QVariantList fixedRows READ fixedRows CONSTANT)
    // The row of the zen mode binding, which the Zen Mode tab records too.
    Q_PROPERTY(int zenModeRow READ zenModeRow CONSTANT)
    Q_PROPERTY(int recordingRow READ recordingRow NOTIFY recordingChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(int messageRow READ messageRow NOTIFY messageChanged)
    Q_PROPERTY(bool canReset READ canReset NOTIFY bindingsChanged)
    Q_PROPERTY(QString unavailableText READ unavailableText NOTIFY availabilityChanged)
    Q_PROPERTY(QVariantList inAppShortcuts READ inAppShortcuts CONSTANT)

public:
    static constexpr const char* kEnabledKey = "isHotkeyEnabled";
    static const QList<HotkeyAction>& rowActions();

    // `control` gives the running listener, or null while there is none.
    using ControlSource = std::function<HotkeyControl*()>;
    HotkeySettingsViewModel(SettingsStore& settings, ControlSource control, QObject* parent = nullptr);
    ~HotkeySettingsViewModel() override;

    bool isEnabled() const;
    void setEnabled(bool enabled);

    HotkeyBinding binding(HotkeyAction action) const;
    // Stores and applies a binding; refused (with the message set) when another
    // action or another application has its keys.
    bool setBinding(HotkeyAction action, const HotkeyBinding& binding);

    QStringList labels() const;
    static QStringList rowTitles();
    QVariantList fixedRows() const;
    static int zenModeRow() { return int(rowActions().indexOf(HotkeyAction::toggleZenMode)); }
    int recordingRow() const { return m_recordingRow; }
    QString message() const { return m_message; }
    int messageRow() const { return m_messageRow; }
    bool canReset() const;
    QString unavailableText() const;
    static QVariantList inAppShortcuts();

    // The action that already uses a combination, as the user knows it.
    std::optional<QString> conflictFor(HotkeyAction action, const HotkeyBinding& binding) const;

    Q_INVOKABLE void toggleRecording(int row);
    Q_INVOKABLE void stopRecording();
    Q_INVOKABLE void resetToDefaults();
    // One key press while recording; true when it was taken.
    bool recordKey(const QKeyEvent& event);

signals:
    void isEnabledChanged();
    void bindingsChanged();
    void recordingChanged();
    void messageChanged();
    void availabilityChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    HotkeyControl* control() const { return m_control ? m_control() : nullptr; }
    void setMessage(int row, const QString& text);
    void pauseListener();
    void resumeListener();

    SettingsStore& m_settings;
    ControlSource m_control;
    int m_recordingRow = -1;
    bool m_pausedListener = false;
    QString m_message;
    int m_messageRow = -1;
};

QString hotkeyActionTitle(HotkeyAction action);

} // namespace velmo
