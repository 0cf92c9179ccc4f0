#pragma once
// The keys the last two setup steps show: the user's bound global hotkeys (as
// chips, "Ctrl", "Alt", "Space") and the in-app shortcuts, each with its
// label, plus the hand-off text that says where Velmo lives afterwards.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

namespace velmo {

struct SetupShortcut {
    QStringList keys;
    QString label;
    QVariantMap toVariant() const;
};

struct SetupKeyGuide {
    // Chips of the bound global hotkeys ("Ctrl+Alt+Space" gives three).
    QStringList toggleKeys{QStringLiteral("Ctrl"), QStringLiteral("Alt"), QStringLiteral("Space")};
    QStringList focusChatKeys{QStringLiteral("Ctrl"), QStringLiteral("Alt"), QStringLiteral("`")};
    QStringList toggleLayoutKeys{QStringLiteral("Ctrl"), QStringLiteral("Alt"), QStringLiteral("Shift"), QStringLiteral("L")};
    QStringList pushToTalkKeys{QStringLiteral("Ctrl"), QStringLiteral("Alt"), QStringLiteral("A")};

    // "Ctrl+Alt+Space" → "Ctrl", "Alt", "Space"; a lone "+" key stays one chip.
    static QStringList chips(const QString& displayText);

    // The layout step's list: show/hide, focus chat, cycle mode, next thread, layout.
    QList<SetupShortcut> layoutShortcuts() const;
    // The hand-off step's further shortcuts: focus chat, cycle mode, push to talk.
    QList<SetupShortcut> handoffShortcuts() const;
    // Where Velmo lives afterwards: the tray while its icon shows, else the hotkey.
    static QString handoffTitle(bool trayIconShown);
    static QString handoffMessage(bool trayIconShown);
};

QVariantList toVariantList(const QList<SetupShortcut>& shortcuts);

} // namespace velmo
