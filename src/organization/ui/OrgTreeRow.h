#pragma once
// One visible row of the organization tree: a header, a detail line, a file, a
// routine, a diagnostics line or a line of the status summary.
#include <QString>
#include <QVariantMap>

namespace velmo {

struct OrgTreeRow {
    QString key;          // stable identity of the row
    QString kind;         // "header", "detail", "file", "routine", "diagnosticsSummary",
                          // "diagnosticFile", "diagnosticMessage", "summary", "action", "empty",
                          // "flow", "department", "agent"
    int level = 0;
    QString icon;
    QString iconColor;
    QString title;
    QString titleColor;
    QString secondary;      // further text after the title
    QString secondaryColor;
    int count = -1;         // the badge; -1 for none
    bool expanded = false;
    QString nodeKey;        // what a click toggles
    QString filePath;       // what a click opens
    QString touchColor;     // the "+" badge, empty for none
    QString routineId;
    QString badgeText;
    QString badgeColor;
    bool scheduled = false;
    bool running = false;   // a spinner instead of the run button
    bool active = false;    // highlighted as the current choice
    QString action;         // what an action row does
    QString help;
    QString logo;           // an image source drawn in place of the icon; empty for none
    QString menu;           // which context menu a right click opens: "routine", "integration"

    QVariantMap toMap() const;
    bool operator==(const OrgTreeRow&) const = default;
};

} // namespace velmo
