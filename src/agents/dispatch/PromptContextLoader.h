#pragma once
// Gathers what the first-turn context reads from disk: the MCP script's tool
// names, today's calendar day file and the browser-weft folder. Every reader
// is lenient: a missing or unreadable file leaves its part empty.
#include "agents/dispatch/PromptContext.h"

namespace velmo {

class PromptContextLoader {
public:
    // Groups of tool names from the MCP script's exported list
    // ("mcp-server/tool-names.json" among the resources), in file order.
    static QList<QPair<QString, QStringList>> loadToolGroups(const QString& toolNamesFile);
    static QString defaultToolNamesFile();
    // Events of the day file of `day` under the organization folder; a file
    // that breaks the calendar format anywhere gives no events.
    static QList<PromptCalendarEvent> loadDayEvents(const QString& organizationFolder, const QDate& day);
    static BrowserWeftSummary loadWeft(const QString& organizationFolder);

    // The whole input for one agent, read now.
    static PromptContextInput gather(const Agent& agent, const std::optional<Template>& organization,
                                     const QString& projectFolder, const QString& organizationFolder,
                                     const QDateTime& now);
};

} // namespace velmo
