// The visible rows of the organization tree, built from the model's state: the
// sections, their nodes while open, and the children of open nodes only.
#include "organization/ui/OrganizationOverviewViewModel.h"

#include "agents/sessions/RoutineSchedulerService.h"
#include "agents/sessions/thread/RoutineExecution.h"
#include "core/Plural.h"
#include "organization/ui/OrgPaths.h"
#include "organization/ui/RoutineEdits.h"
#include "organization/ui/InternetDate.h"
#include "platform/TextMetrics.h"
#include "ui/controls/RemoteImageUrl.h"
#include "ui/theme/ThemeTokens.h"
#include "core/RelativeDate.h"

#include <QFileInfo>
#include <QMap>

namespace velmo {

namespace {

QString hex(const QColor& color) { return color.name(QColor::HexArgb); }

// The tree's fixed colours: white at fixed opacities, the accent and the system colours.
const QString kPrimary = hex(tokens::white(0.95));
const QString kSecondary = hex(tokens::white(0.7));
const QString kTertiary = hex(tokens::white(0.45));
const QString kAccent = hex(tokens::accent());
const QString kGreen = hex(tokens::systemGreen());
const QString kOrange = hex(tokens::systemOrange());
const QString kRed = hex(tokens::systemRed());
const QString kYellow = hex(tokens::systemYellow());

QString subfolderIcon(const QString& name)
{
    static const QHash<QString, QString> icons{
        {"inbox", "tray.and.arrow.down"}, {"outbox", "tray.and.arrow.up"}, {"active", "play.circle"},
        {"logs", "clock"}, {"review", "eye"}, {"briefings", "doc.text.magnifyingglass"},
        {"dashboards", "chart.bar"}, {"dispatch", "paperplane"}, {"drafts", "doc.on.clipboard"}};
    return icons.value(name, QStringLiteral("folder"));
}

// First letter of each word upper case, the rest lower case.
QString capitalized(const QString& text)
{
    QString out = text.toLower();
    bool start = true;
    for (QChar& c : out) {
        if (start && c.isLetter())
            c = c.toUpper();
        start = !c.isLetterOrNumber();
    }
    return out;
}

OrgTreeRow header(const QString& key, const QString& icon, const QString& title, int count, int level,
                  bool expanded)
{
    OrgTreeRow row;
    row.key = key;
    row.kind = QStringLiteral("header");
    row.nodeKey = key;
    row.icon = icon;
    row.iconColor = kSecondary;
    row.title = title;
    row.count = count;
    row.level = level;
    row.expanded = expanded;
    return row;
}

} // namespace

class OrganizationTreeBuilder {
public:
    explicit OrganizationTreeBuilder(OrganizationOverviewViewModel& model)
        : m(model)
    {
    }

    QList<OrgTreeRow> build()
    {
        const auto org = m.organization();
        if (!org)
            return {};
        OverviewEnvironment* env = m.liveEnvironment();
        m_scheduler = env ? env->overviewScheduler() : nullptr;
        m_manager = env ? env->overviewSessionManager() : nullptr;
        m_folder = org->sourcePath;

        QList<Agent> agents;
        QList<Routine> routines;
        for (const Department& d : org->departments) {
            agents += d.agents;
            routines += d.routines;
        }
        section(QStringLiteral("org/calendar"), QStringLiteral("calendar"), QStringLiteral("Calendar"), -1);
        if (open(QStringLiteral("org/calendar")))
            statusSummary(env, int(routines.size()));
        section(QStringLiteral("org/agents"), QStringLiteral("person.2"), QStringLiteral("Agents"), int(agents.size()));
        if (open(QStringLiteral("org/agents"))) {
            for (const Agent& agent : agents)
                agentNode(agent);
        }
        section(QStringLiteral("org/depts"), QStringLiteral("building.2"), QStringLiteral("Departments"),
                int(org->departments.size()));
        if (open(QStringLiteral("org/depts"))) {
            for (const Department& d : org->departments)
                departmentNode(d, *org);
        }
        section(QStringLiteral("org/routines"), QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("Routines"),
                int(routines.size()));
        if (env && m_manager)
            diagnostics(env->overviewRoutineDiagnostics());
        if (open(QStringLiteral("org/routines"))) {
            for (const Routine& r : routines)
                routineRow(r, 1, QStringLiteral("org/routines/"));
        }
        section(QStringLiteral("org/memory"), QStringLiteral("brain"), QStringLiteral("Memory"), -1);
        if (open(QStringLiteral("org/memory"))) {
            action(QStringLiteral("org/memory/inspector"), QStringLiteral("Open Inspector"), QStringLiteral("openInspector"),
                   QStringLiteral("Inspect entities, relations, transactions, and the live ontology."));
            action(QStringLiteral("org/memory/graph"), QStringLiteral("Open Knowledge Graph"),
                   QStringLiteral("openKnowledgeGraph"),
                   QStringLiteral("Visualize the Memory layer as a force-directed knowledge graph."));
        }
        integrationsSection();
        return m_rows;
    }

private:
    bool open(const QString& key) const { return m.m_expanded.contains(key); }

    void section(const QString& key, const QString& icon, const QString& title, int count)
    {
        m_rows << header(key, icon, title, count, 0, open(key));
    }

    void summary(const QString& key, const QString& icon, const QString& iconColor, const QString& title,
                 const QString& titleColor, const QString& secondary = {}, const QString& secondaryColor = {})
    {
        OrgTreeRow row;
        row.key = key;
        row.kind = QStringLiteral("summary");
        row.level = 1;
        row.icon = icon;
        row.iconColor = iconColor;
        row.title = title;
        row.titleColor = titleColor;
        row.secondary = secondary;
        row.secondaryColor = secondaryColor;
        m_rows << row;
    }

    void action(const QString& key, const QString& title, const QString& actionName, const QString& help = {},
                const QString& icon = QStringLiteral("arrow.up.right.square"), const QString& color = kAccent)
    {
        OrgTreeRow row;
        row.key = key;
        row.kind = QStringLiteral("action");
        row.level = 1;
        row.icon = icon;
        row.iconColor = color;
        row.title = title;
        row.titleColor = color;
        row.action = actionName;
        row.help = help;
        m_rows << row;
    }

    void statusSummary(OverviewEnvironment* env, int routineCount)
    {
        summary(QStringLiteral("org/calendar/today"), QStringLiteral("clock"), kTertiary,
                QStringLiteral("Today: ") + countedNoun(m.todayEventCount(), QStringLiteral("event")), kSecondary);
        const int scheduled = m_scheduler ? m_scheduler->enabledRoutineCount() : 0;
        if (scheduled > 0) {
            summary(QStringLiteral("org/calendar/routines"), QStringLiteral("arrow.triangle.2.circlepath"), kTertiary,
                    QStringLiteral("%1 scheduled").arg(scheduled), kGreen,
                    QStringLiteral("/ %1 total").arg(routineCount), kSecondary);
        } else {
            summary(QStringLiteral("org/calendar/routines"), QStringLiteral("arrow.triangle.2.circlepath"), kTertiary,
                    countedNoun(routineCount, QStringLiteral("routine")) + QStringLiteral(" — none scheduled"),
                    QStringLiteral("#666666"));
        }
        if (const auto gate = env ? env->overviewProcessGate() : std::nullopt) {
            const bool busy = gate->activeSlots > 0;
            summary(QStringLiteral("org/calendar/processes"), QStringLiteral("cpu"), busy ? kOrange : kTertiary,
                    QStringLiteral("%1/%2 processes").arg(gate->activeSlots).arg(gate->maxConcurrent),
                    busy ? kOrange : kSecondary,
                    gate->queued > 0 ? QStringLiteral("(%1 queued)").arg(gate->queued) : QString(), kYellow);
            if (busy || gate->queued > 0)
                action(QStringLiteral("org/calendar/stop"), QStringLiteral("Stop Background"),
                       QStringLiteral("stopBackground"), {}, QStringLiteral("stop.circle.fill"), kRed);
            action(QStringLiteral("org/calendar/reset"), QStringLiteral("Soft Reset"), QStringLiteral("softReset"),
                   QStringLiteral("Stop all AI processes, close agent browser tabs, drop bridge connections. Chat "
                                  "history is preserved — next message reboots the agent."),
                   QStringLiteral("arrow.triangle.2.circlepath"), kOrange);
        }
        action(QStringLiteral("org/calendar/open"), QStringLiteral("Open Calendar"), QStringLiteral("openCalendar"));
    }

    void detail(const QString& key, const QString& icon, const QString& text, int level)
    {
        OrgTreeRow row;
        row.key = key;
        row.kind = QStringLiteral("detail");
        row.level = level;
        row.icon = icon;
        row.iconColor = kTertiary;
        row.title = text;
        row.titleColor = kSecondary;
        m_rows << row;
    }

    void agentNode(const Agent& agent)
    {
        const QString key = QStringLiteral("org/agent/") + agent.id;
        m_rows << header(key, QStringLiteral("person.circle"), agent.name, -1, 1, open(key));
        if (!open(key))
            return;
        if (!agent.capabilities.isEmpty())
            detail(key + QStringLiteral("/skills"), QStringLiteral("sparkles"),
                   QStringLiteral("Skills: ") + agent.capabilities.join(QStringLiteral(", ")), 2);
        if (!agent.mcpNames.isEmpty())
            detail(key + QStringLiteral("/mcps"), QStringLiteral("puzzlepiece.extension"),
                   QStringLiteral("MCPs: ") + agent.mcpNames.join(QStringLiteral(", ")), 2);
        if (!agent.routineNames.isEmpty())
            detail(key + QStringLiteral("/routines"), QStringLiteral("arrow.triangle.2.circlepath"),
                   QStringLiteral("Routines: ") + agent.routineNames.join(QStringLiteral(", ")), 2);
    }

    void fileRow(const QString& keyPrefix, const QString& path, const QString& title, int level,
                 const QString& icon = QStringLiteral("doc.text"))
    {
        OrgTreeRow row;
        row.key = keyPrefix + QStringLiteral("::") + path;
        row.kind = QStringLiteral("file");
        row.level = level;
        row.icon = icon;
        row.iconColor = kAccent;
        row.title = title;
        row.titleColor = kPrimary;
        row.filePath = path;
        row.touchColor = recencyColor(m.agentTouchRecency(path));
        m_rows << row;
    }

    void fileGroup(const QString& key, const QString& icon, const QString& title, const QStringList& files)
    {
        if (files.isEmpty())
            return;
        m_rows << header(key, icon, title, int(files.size()), 2, open(key));
        if (!open(key))
            return;
        for (const QString& file : files)
            fileRow(key, file, QFileInfo(file).fileName(), 3);
    }

    void departmentNode(const Department& d, const Template& org)
    {
        const QString key = QStringLiteral("org/dept/") + d.id;
        m_rows << header(key, QStringLiteral("folder"), d.name, d.agents.isEmpty() ? -1 : int(d.agents.size()), 1,
                         open(key));
        if (!open(key))
            return;
        const auto files = m.departmentFiles(d.id);
        if (files && files->charterPath)
            fileRow(key + QStringLiteral("/charter"), *files->charterPath, QStringLiteral("Charter"), 2);
        if (!d.routines.isEmpty()) {
            const QString routinesKey = key + QStringLiteral("/routines");
            m_rows << header(routinesKey, QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("Routines"),
                             int(d.routines.size()), 2, open(routinesKey));
            if (open(routinesKey)) {
                for (const Routine& r : d.routines)
                    routineRow(r, 3, routinesKey + QLatin1Char('/'));
            }
        }
        if (!files)
            return;
        fileGroup(key + QStringLiteral("/config"), QStringLiteral("gearshape"), QStringLiteral("Config"), files->configFiles);
        fileGroup(key + QStringLiteral("/data"), QStringLiteral("cylinder"), QStringLiteral("Data"), files->dataFiles);
        for (const QString& name :
             extraSubfolderNames(d.knownSubfolders, org.runtimeKnownSubfolders, files->discoveredSubfolders)) {
            const QStringList sub = files->subfolderFiles.value(name);
            if (sub.isEmpty())
                continue;
            const QString subKey = key + QLatin1Char('/') + name;
            m_rows << header(subKey, subfolderIcon(name), capitalized(name), int(sub.size()), 2, open(subKey));
            if (open(subKey)) {
                for (const QString& file : sub)
                    fileRow(subKey, file, QFileInfo(file).fileName(), 3);
            }
        }
    }

    bool isRunning(const Routine& r) const
    {
        if (m.isDispatching(r.id))
            return true;
        if (!m_manager)
            return false;
        for (RoutineExecution* execution : m_manager->activeExecutions()) {
            if (execution && execution->routine() && execution->routine()->id == r.id)
                return execution->status() == ExecutionStatus::running;
        }
        return false;
    }

    void routineRow(const Routine& r, int level, const QString& keyPrefix)
    {
        const bool scheduled = m_scheduler && m_scheduler->enabledIds().contains(r.id);
        OrgTreeRow row;
        row.key = keyPrefix + r.id;
        row.kind = QStringLiteral("routine");
        row.menu = QStringLiteral("routine");
        row.level = level;
        row.icon = QStringLiteral("doc.text");
        row.iconColor = scheduled ? kAccent : QStringLiteral("#666666");
        row.title = r.name;
        row.titleColor = scheduled ? kPrimary : QStringLiteral("#666666");
        row.filePath = r.fileURL;
        row.routineId = r.id;
        row.scheduled = scheduled;
        row.badgeText = cadenceDisplayName(r.cadence);
        row.badgeColor = scheduled ? cadenceColor(r.cadence) : QStringLiteral("#595959");
        row.touchColor = recencyColor(m.agentTouchRecency(r.fileURL));
        row.running = isRunning(r);
        row.help = QStringLiteral("Run routine");
        m_rows << row;
    }

    void diagnostics(const QList<RoutineDiagnostic>& findings)
    {
        if (findings.isEmpty())
            return;
        int errors = 0;
        for (const RoutineDiagnostic& f : findings)
            errors += f.severity == RoutineDiagnostic::Severity::error ? 1 : 0;
        const int warnings = int(findings.size()) - errors;
        QString text;
        if (errors == 0)
            text = QStringLiteral("%1 routine warning%2").arg(warnings).arg(warnings == 1 ? "" : "s");
        else if (warnings == 0)
            text = QStringLiteral("%1 routine error%2").arg(errors).arg(errors == 1 ? "" : "s");
        else
            text = QStringLiteral("%1 routine error%2, %3 warning%4")
                       .arg(errors).arg(errors == 1 ? "" : "s").arg(warnings).arg(warnings == 1 ? "" : "s");
        const QString key = QStringLiteral("org/routines/diagnostics");
        OrgTreeRow row = header(key, QStringLiteral("exclamationmark.triangle.fill"), text, -1, 1, open(key));
        row.kind = QStringLiteral("diagnosticsSummary");
        row.iconColor = errors > 0 ? kRed : kOrange;
        row.help = QStringLiteral("Routine files that won't show up or won't auto-fire. Click to expand.");
        m_rows << row;
        if (!open(key))
            return;
        QMap<QString, QList<RoutineDiagnostic>> byFile;
        for (const RoutineDiagnostic& f : findings)
            byFile[f.fileURL].append(f);
        for (auto it = byFile.cbegin(); it != byFile.cend(); ++it) {
            const bool hasError = std::any_of(it->cbegin(), it->cend(), [](const RoutineDiagnostic& f) {
                return f.severity == RoutineDiagnostic::Severity::error;
            });
            OrgTreeRow file;
            file.key = key + QStringLiteral("::") + it.key();
            file.kind = QStringLiteral("diagnosticFile");
            file.level = 2;
            file.icon = hasError ? QStringLiteral("xmark.octagon.fill") : QStringLiteral("exclamationmark.triangle.fill");
            file.iconColor = hasError ? kRed : kOrange;
            file.title = displayPathInFolder(it.key(), m_folder);
            file.titleColor = kSecondary;
            file.filePath = it.key();
            file.help = QStringLiteral("Open file");
            m_rows << file;
            int n = 0;
            for (const RoutineDiagnostic& f : *it) {
                OrgTreeRow line;
                // A file can break one rule more than once; the index keeps keys apart.
                line.key = it.key() + QStringLiteral("::") + rawValue(f.rule) + QLatin1Char('#') + QString::number(n++);
                line.kind = QStringLiteral("diagnosticMessage");
                line.level = 2;
                line.title = QStringLiteral("• ") + f.message;
                line.titleColor = kTertiary;
                if (!f.fix.isEmpty())
                    line.secondary = QStringLiteral("Fix: ") + f.fix;
                m_rows << line;
            }
        }
    }

    // ---- integrations ----

    static QString flowStatusColor(const QString& status)
    {
        if (status == QLatin1String("active"))
            return kGreen;
        if (status == QLatin1String("validated"))
            return hex(tokens::systemBlue());
        if (status == QLatin1String("draft"))
            return kOrange;
        return kTertiary;
    }

    static QString cutSelector(const QString& selector)
    {
        return graphemeCount(selector) > 20 ? graphemePrefix(selector, 20) + QStringLiteral("...") : selector;
    }

    void integrationsSection()
    {
        const QString key = QStringLiteral("org/integrations");
        const QList<SiteIntegration> list = m.m_integrations.value_or(QList<SiteIntegration>());
        section(key, QStringLiteral("globe"), QStringLiteral("Integrations"), list.isEmpty() ? -1 : int(list.size()));
        if (!open(key))
            return;
        if (list.isEmpty()) {
            detail(key + QStringLiteral("/empty"), QStringLiteral("globe.badge.chevron.backward"),
                   QStringLiteral("No site integrations yet"), 1);
            return;
        }
        for (const SiteIntegration& site : list)
            integrationNode(site);
    }

    void integrationNode(const SiteIntegration& site)
    {
        const QString nodeKey = QStringLiteral("org/integration/") + site.id;
        // Two site maps can share a domain (and so a node key); their rows stay apart.
        const QString rowKey = nodeKey + QStringLiteral("::") + site.siteMapFileURL;
        OrgTreeRow row = header(nodeKey, QStringLiteral("globe"), site.siteMap.displayName.value_or(site.siteMap.domain),
                                -1, 1, open(nodeKey));
        row.key = rowKey;
        row.kind = QStringLiteral("integration");
        row.menu = QStringLiteral("integration");
        row.filePath = site.siteMapFileURL;
        row.logo = site.siteMap.logoURL ? RemoteImageUrl::source(*site.siteMap.logoURL) : QString();
        row.touchColor = recencyColor(m.agentTouchRecency(site.siteMapFileURL));
        row.badgeText = site.statusLabel();
        row.badgeColor = hex(site.statusColor());
        m_rows << row;
        if (!open(nodeKey))
            return;
        int selectors = 0;
        for (const PageMap& page : site.siteMap.pages)
            selectors += int(page.selectors.size());
        detail(rowKey + QStringLiteral("/pages"), QStringLiteral("doc.text"),
               QStringLiteral("%1 pages, %2 selectors").arg(site.siteMap.pages.size()).arg(selectors), 2);
        if (!site.siteMap.lastUpdated.isEmpty()) {
            // A date-time that is not strictly ISO is shown as written.
            const auto date = parseInternetDateTime(site.siteMap.lastUpdated);
            detail(rowKey + QStringLiteral("/updated"), QStringLiteral("clock"),
                   QStringLiteral("Updated ")
                       + (date ? relativeDateText(*date, m.now(), RelativeDateStyle::abbreviated)
                               : site.siteMap.lastUpdated),
                   2);
        }
        const qsizetype pairs = std::min(site.flows.size(), site.flowFileURLs.size());
        if (pairs > 0) {
            const QString flowsKey = nodeKey + QStringLiteral("/flows");
            OrgTreeRow flows = header(flowsKey, QStringLiteral("arrow.triangle.2.circlepath"), QStringLiteral("Flows"),
                                      int(site.flows.size()), 2, open(flowsKey));
            flows.key = rowKey + QStringLiteral("/flows");
            m_rows << flows;
            if (open(flowsKey)) {
                for (qsizetype i = 0; i < pairs; ++i)
                    flowRow(rowKey, site.flows[i], site.flowFileURLs[i]);
            }
        }
        const auto& history = site.siteMap.selectorHistory;
        if (!history.isEmpty()) {
            const QString historyKey = nodeKey + QStringLiteral("/history");
            OrgTreeRow heal = header(historyKey, QStringLiteral("bandage"), QStringLiteral("Heal History"),
                                     int(history.size()), 2, open(historyKey));
            heal.key = rowKey + QStringLiteral("/history");
            m_rows << heal;
            if (open(historyKey)) {
                for (qsizetype i = std::max<qsizetype>(history.size() - 10, 0); i < history.size(); ++i) {
                    const SelectorHistoryEntry& entry = history[i];
                    detail(rowKey + QStringLiteral("/history/") + QString::number(i), QStringLiteral("arrow.right"),
                           entry.reason.value_or(QStringLiteral("Selector healed")) + QStringLiteral(": ")
                               + cutSelector(entry.oldSelector) + QStringLiteral(" → ") + cutSelector(entry.newSelector),
                           3);
                }
            }
        }
    }

    void flowRow(const QString& rowKey, const FlowData& flow, const QString& path)
    {
        OrgTreeRow row;
        row.key = rowKey + QStringLiteral("/flow::") + path;
        row.kind = QStringLiteral("flow");
        row.level = 3;
        row.icon = QStringLiteral("doc.text");
        row.iconColor = kAccent;
        row.title = flow.routineId;
        row.titleColor = kPrimary;
        row.secondary = countedNoun(flow.funnels.size(), QStringLiteral("funnel"));
        row.secondaryColor = kTertiary;
        row.filePath = path;
        row.touchColor = recencyColor(m.agentTouchRecency(path));
        row.badgeText = flow.status;
        row.badgeColor = flowStatusColor(flow.status);
        m_rows << row;
    }

    OrganizationOverviewViewModel& m;
    RoutineSchedulerService* m_scheduler = nullptr;
    AgentSessionManagerInterface* m_manager = nullptr;
    QString m_folder;
    QList<OrgTreeRow> m_rows;
};

void OrganizationOverviewViewModel::rebuildRows()
{
    m_rows->applyRows(OrganizationTreeBuilder(*this).build());
    emit rowsChanged();
}

} // namespace velmo
