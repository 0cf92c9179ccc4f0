#include "chat/ToolActivity.h"

#include <QHash>

namespace velmo {

namespace {

struct Activity {
    QString text;
    QString icon;
};

const QHash<QString, Activity>& activityTable()
{
    static const QHash<QString, Activity> table{
        {"read", {"Reading file", "doc.text"}},
        {"write", {"Writing file", "pencil"}},
        {"edit", {"Editing file", "pencil.and.outline"}},
        {"bash", {"Running command", "terminal"}},
        {"glob", {"Finding files", "folder.badge.questionmark"}},
        {"grep", {"Searching code", "text.magnifyingglass"}},
        {"task", {"Running task", "list.bullet"}},
        {"webfetch", {"Fetching webpage", "globe"}},
        {"websearch", {"Searching web", "magnifyingglass.circle"}},
        {"askuserquestion", {"Asking question", "questionmark.bubble"}},
        {"redirecttoagent", {"Redirecting", "arrow.uturn.right"}},
        {"notebookedit", {"Editing notebook", "note.text"}},
    };
    return table;
}

} // namespace

QString toolActivityText(const QString& toolName)
{
    const auto it = activityTable().constFind(toolName.toLower());
    return it != activityTable().cend() ? it->text : QStringLiteral("Using ") + toolName;
}

QString toolActivityIcon(const QString& toolName)
{
    const auto it = activityTable().constFind(toolName.toLower());
    return it != activityTable().cend() ? it->icon : QStringLiteral("gear");
}

} // namespace velmo
