#include "onboarding/SetupKeyGuide.h"

#include <QObject>
#include <QVariantMap>

namespace velmo {

namespace {
// In-app keys of the chat panel; they are not rebindable.
QStringList cycleModeKeys() { return {QStringLiteral("Shift"), QStringLiteral("Tab")}; }
QStringList nextThreadKeys() { return {QStringLiteral("Ctrl"), QStringLiteral("Shift"), QStringLiteral("}")}; }
} // namespace

QVariantMap SetupShortcut::toVariant() const
{
    return {{QStringLiteral("keys"), keys}, {QStringLiteral("label"), label}};
}

QStringList SetupKeyGuide::chips(const QString& displayText)
{
    QStringList result;
    QString current;
    for (const QChar c : displayText) {
        // A "+" right after a separator (or at the start) is the key itself.
        if (c == u'+' && !current.isEmpty()) {
            result.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        result.append(current);
    return result;
}

QList<SetupShortcut> SetupKeyGuide::layoutShortcuts() const
{
    return {
        {toggleKeys, QStringLiteral("Show / hide Velmo")},
        {focusChatKeys, QStringLiteral("Focus chat input")},
        {cycleModeKeys(), QStringLiteral("Cycle mode (Plan → Loop)")},
        {nextThreadKeys(), QStringLiteral("Next active thread")},
        {toggleLayoutKeys, QStringLiteral("Cycle layout theme")},
    };
}

QList<SetupShortcut> SetupKeyGuide::handoffShortcuts() const
{
    return {
        {focusChatKeys, QStringLiteral("Focus chat input")},
        {cycleModeKeys(), QStringLiteral("Cycle mode (Plan → Loop)")},
        {pushToTalkKeys, QStringLiteral("Push to talk (hold)")},
    };
}

QString SetupKeyGuide::handoffTitle(bool trayIconShown)
{
    return trayIconShown ? QObject::tr("Velmo lives in your system tray") : QObject::tr("Velmo lives behind a hotkey");
}

QString SetupKeyGuide::handoffMessage(bool trayIconShown)
{
    if (trayIconShown)
        return QObject::tr("Press the hotkey above anywhere on your desktop to summon Velmo.\n"
                           "Look for the icon in your panel's system tray.");
    return QObject::tr("Press the hotkey above anywhere on your desktop to summon Velmo.\n"
                       "Your desktop has no system tray, so the hotkey is the way back.");
}

QVariantList toVariantList(const QList<SetupShortcut>& shortcuts)
{
    QVariantList list;
    for (const SetupShortcut& shortcut : shortcuts)
        list.append(shortcut.toVariant());
    return list;
}

} // namespace velmo
