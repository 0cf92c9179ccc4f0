#include "settings/HotkeySettingsViewModel.h"

#include "core/Log.h"
#include "core/SettingsStore.h"
#include "platform/KeyCodes.h"
#include "settings/HotkeyRecorder.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QVariantMap>
#include <QWindow>

namespace velmo {
namespace {

constexpr uint32_t kCtrlAlt = HotkeyBinding::control | HotkeyBinding::option;
constexpr uint32_t kCompared =
    HotkeyBinding::command | HotkeyBinding::shift | HotkeyBinding::option | HotkeyBinding::control;

// Ctrl+Alt with a top-row digit switches workspaces, with or without Shift.
bool isWorkspaceSwitch(const HotkeyBinding& binding)
{
    const QString name = KeyCodes::name(binding.keyCode);
    const bool digit = name.size() == 1 && name.at(0) >= QLatin1Char('1') && name.at(0) <= QLatin1Char('9');
    return digit && (binding.modifiers & kCtrlAlt) == kCtrlAlt && !(binding.modifiers & HotkeyBinding::command);
}

bool sameKeys(const HotkeyBinding& a, const HotkeyBinding& b)
{
    return a.keyCode == b.keyCode && (a.modifiers & kCompared) == (b.modifiers & kCompared);
}

} // namespace

QString hotkeyActionTitle(HotkeyAction action)
{
    switch (action) {
    case HotkeyAction::toggleApp: return QStringLiteral("Toggle App");
    case HotkeyAction::focusChatInput: return QStringLiteral("Focus Input");
    case HotkeyAction::toggleLayout: return QStringLiteral("Cycle Layout");
    case HotkeyAction::toggleZenMode: return QStringLiteral("Zen Mode");
    case HotkeyAction::pushToTalk: return QStringLiteral("Push to Talk");
    case HotkeyAction::toggleDemoRecording: return QStringLiteral("Demo Recording");
    }
    return {};
}

const QList<HotkeyAction>& HotkeySettingsViewModel::rowActions()
{
    static const QList<HotkeyAction> rows{
        HotkeyAction::toggleApp, HotkeyAction::focusChatInput, HotkeyAction::toggleLayout, HotkeyAction::toggleZenMode};
    return rows;
}

HotkeySettingsViewModel::HotkeySettingsViewModel(SettingsStore& settings, ControlSource control, QObject* parent)
    : QObject(parent), m_settings(settings), m_control(std::move(control))
{
}

HotkeySettingsViewModel::~HotkeySettingsViewModel() { stopRecording(); }

bool HotkeySettingsViewModel::isEnabled() const { return m_settings.boolValue(QLatin1String(kEnabledKey), true); }

void HotkeySettingsViewModel::setEnabled(bool enabled)
{
    if (enabled == isEnabled())
        return;
    m_settings.setValue(QLatin1String(kEnabledKey), enabled);
    if (HotkeyControl* listener = control()) {
        if (enabled)
            listener->start();
        else
            listener->stop();
        logInfo(settings) << QStringLiteral("hotkeys: global hotkeys switched %1").arg(enabled ? "on" : "off");
    }
    emit isEnabledChanged();
    emit availabilityChanged();
}

HotkeyBinding HotkeySettingsViewModel::binding(HotkeyAction action) const
{
    return HotkeyBinding::stored(m_settings, action);
}

std::optional<QString> HotkeySettingsViewModel::conflictFor(HotkeyAction action, const HotkeyBinding& candidate) const
{
    for (HotkeyAction other : allHotkeyActions()) {
        if (other != action && sameKeys(binding(other), candidate))
            return hotkeyActionTitle(other);
    }
    if (isWorkspaceSwitch(candidate))
        return QStringLiteral("Switch Workspace (Ctrl+Alt+1...9)");
    return std::nullopt;
}

bool HotkeySettingsViewModel::setBinding(HotkeyAction action, const HotkeyBinding& candidate)
{
    const int row = int(rowActions().indexOf(action));
    if (const auto owner = conflictFor(action, candidate)) {
        setMessage(row, QStringLiteral("%1 is already used by %2").arg(candidate.displayText(), *owner));
        return false;
    }
    const HotkeyBinding previous = binding(action);
    HotkeyBinding::store(m_settings, action, candidate);
    HotkeyControl* listener = control();
    if (listener && !listener->tryBinding(action, candidate)) {
        // The desktop gave the keys to someone else: the old combination comes back.
        HotkeyBinding::store(m_settings, action, previous);
        listener->tryBinding(action, previous);
        setMessage(row, QStringLiteral("%1 is taken by another application").arg(candidate.displayText()));
        emit bindingsChanged();
        return false;
    }
    setMessage(-1, {});
    emit bindingsChanged();
    return true;
}

QStringList HotkeySettingsViewModel::labels() const
{
    QStringList out;
    for (int row = 0; row < rowActions().size(); ++row)
        out << (row == m_recordingRow ? QStringLiteral("Press keys...") : binding(rowActions().at(row)).displayText());
    return out;
}

QStringList HotkeySettingsViewModel::rowTitles()
{
    return {QStringLiteral("Toggle App:"), QStringLiteral("Focus Input:"), QStringLiteral("Cycle Layout:"),
        QStringLiteral("Zen Mode:")};
}

// Push-to-talk has no stored binding: the app gives it its keys at every launch.
QVariantList HotkeySettingsViewModel::fixedRows() const
{
    return {QVariantMap{{QStringLiteral("title"), QStringLiteral("Push to Talk (hold):")},
        {QStringLiteral("keys"), binding(HotkeyAction::pushToTalk).displayText()}}};
}

bool HotkeySettingsViewModel::canReset() const
{
    for (HotkeyAction action : rowActions()) {
        if (binding(action) != HotkeyBinding::defaultFor(action))
            return true;
    }
    return false;
}

QString HotkeySettingsViewModel::unavailableText() const
{
    const HotkeyControl* listener = control();
    if (!listener || !isEnabled())
        return {};
    const auto reason = listener->unavailableReason();
    return reason ? QStringLiteral("Global hotkeys unavailable: ") + describe(*reason) : QString();
}

QVariantList HotkeySettingsViewModel::inAppShortcuts()
{
    const auto row = [](const char* keys, const char* what) {
        return QVariantMap{{QStringLiteral("keys"), QString::fromUtf8(keys)}, {QStringLiteral("what"), QString::fromUtf8(what)}};
    };
    return {row("Ctrl+Shift+]", "Next thread"), row("Ctrl+Shift+[", "Previous thread"), row("Ctrl+1-9", "Switch to agent"),
        row("Ctrl+Shift+1-9", "Agent in new thread"), row("Shift+Tab", "Toggle plan mode"), row("Esc", "Cancel / close")};
}

void HotkeySettingsViewModel::resetToDefaults()
{
    stopRecording();
    for (HotkeyAction action : rowActions())
        HotkeyBinding::store(m_settings, action, HotkeyBinding::defaultFor(action));
    if (HotkeyControl* listener = control()) {
        for (HotkeyAction action : rowActions())
            listener->tryBinding(action, HotkeyBinding::defaultFor(action));
    }
    setMessage(-1, {});
    emit bindingsChanged();
}

void HotkeySettingsViewModel::toggleRecording(int row)
{
    const bool same = row == m_recordingRow;
    stopRecording();
    if (same || row < 0 || row >= rowActions().size())
        return;
    m_recordingRow = row;
    setMessage(-1, {});
    pauseListener();
    qApp->installEventFilter(this);
    emit recordingChanged();
    emit bindingsChanged();
}

void HotkeySettingsViewModel::stopRecording()
{
    if (m_recordingRow < 0)
        return;
    m_recordingRow = -1;
    if (qApp)
        qApp->removeEventFilter(this);
    resumeListener();
    emit recordingChanged();
    emit bindingsChanged();
}

// The listener's grabs would keep the recorded keys from reaching the window.
void HotkeySettingsViewModel::pauseListener()
{
    HotkeyControl* listener = control();
    m_pausedListener = listener && listener->isListening();
    if (m_pausedListener)
        listener->stop();
}

void HotkeySettingsViewModel::resumeListener()
{
    HotkeyControl* listener = control();
    if (m_pausedListener && listener && isEnabled())
        listener->start();
    m_pausedListener = false;
}

bool HotkeySettingsViewModel::recordKey(const QKeyEvent& event)
{
    if (m_recordingRow < 0)
        return false;
    const HotkeyAction action = rowActions().at(m_recordingRow);
    const HotkeyRecording result = HotkeyRecorder::interpret(event);
    switch (result.outcome) {
    case HotkeyRecording::Outcome::waiting:
        break;
    case HotkeyRecording::Outcome::cancelled:
        stopRecording();
        break;
    case HotkeyRecording::Outcome::unsupported:
        setMessage(m_recordingRow, HotkeyRecorder::kUnsupportedText);
        break;
    case HotkeyRecording::Outcome::recorded:
        stopRecording();
        setBinding(action, result.binding);
        break;
    }
    return true;
}

// Every key press of the app goes to the recorder while it records.
bool HotkeySettingsViewModel::eventFilter(QObject* watched, QEvent* event)
{
    if (m_recordingRow >= 0 && event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    if (m_recordingRow >= 0 && event->type() == QEvent::KeyPress && qobject_cast<QWindow*>(watched)) {
        recordKey(static_cast<QKeyEvent&>(*event));
        return true;
    }
    if (m_recordingRow >= 0 && event->type() == QEvent::KeyRelease)
        return true;
    return QObject::eventFilter(watched, event);
}

void HotkeySettingsViewModel::setMessage(int row, const QString& text)
{
    if (row == m_messageRow && text == m_message)
        return;
    m_messageRow = row;
    m_message = text;
    emit messageChanged();
}

} // namespace velmo
