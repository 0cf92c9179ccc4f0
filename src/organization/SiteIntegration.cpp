#include "organization/SiteIntegration.h"

#include "core/StrictJsonReader.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace velmo {

namespace {

// Decoding fails as a whole when a required key is missing or any key has the wrong type.
class Reader {
public:
    explicit Reader(const QJsonObject& object) : m_object(object), m_in(object, {}) {}

    QString required(const char* key) { return m_in.requiredString(key).value_or(QString()); }
    std::optional<QString> optional(const char* key) { return m_in.optionalString(key); }
    qint64 integer(const char* key)
    {
        const auto number = m_in.optionalInteger(key);
        m_ok = m_ok && number;
        return number.value_or(0);
    }
    std::optional<bool> optionalBool(const char* key) { return m_in.optionalBool(key); }
    QJsonObject object(const char* key) { return m_in.requiredObject(key).value_or(QJsonObject()); }
    template <typename T>
    QList<T> list(const char* key)
    {
        const QJsonValue value = m_object.value(QLatin1String(key));
        QList<T> items;
        if (!value.isArray()) {
            m_ok = false;
            return items;
        }
        for (const QJsonValue& element : value.toArray()) {
            const auto item = element.isObject() ? T::fromJson(element.toObject()) : std::nullopt;
            if (!item) {
                m_ok = false;
                return {};
            }
            items.append(*item);
        }
        return items;
    }
    bool ok() const { return m_ok && !m_in.failed(); }
    void fail() { m_ok = false; }

private:
    const QJsonObject& m_object;
    StrictJsonReader m_in;
    bool m_ok = true;
};

std::optional<QJsonObject> objectOf(const QByteArray& bytes)
{
    const QJsonDocument document = QJsonDocument::fromJson(bytes);
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

} // namespace

std::optional<RateLimitsData> RateLimitsData::fromJson(const QJsonObject& object)
{
    Reader r(object);
    RateLimitsData limits{r.integer("min_delay_ms"), r.integer("max_delay_ms"), r.integer("max_requests_per_minute"),
                          r.integer("cooldown_after_error_ms")};
    return r.ok() ? std::optional(limits) : std::nullopt;
}

std::optional<PageMap> PageMap::fromJson(const QJsonObject& object)
{
    Reader r(object);
    PageMap page;
    page.urlPattern = r.optional("url_pattern");
    page.description = r.optional("description");
    page.readySelector = r.optional("ready_selector");
    const QJsonObject selectors = r.object("selectors");
    for (auto it = selectors.begin(); it != selectors.end(); ++it) {
        if (!it.value().isString())
            r.fail();
        page.selectors.insert(it.key(), it.value().toString());
    }
    return r.ok() ? std::optional(page) : std::nullopt;
}

QString SelectorHistoryEntry::id() const
{
    return healedAt + QLatin1Char('-') + oldSelector;
}

std::optional<SelectorHistoryEntry> SelectorHistoryEntry::fromJson(const QJsonObject& object)
{
    Reader r(object);
    SelectorHistoryEntry entry;
    entry.oldSelector = r.required("old_selector");
    entry.newSelector = r.required("new_selector");
    entry.reason = r.optional("reason");
    entry.healedAt = r.required("healed_at");
    entry.healedBy = r.optional("healed_by");
    return r.ok() ? std::optional(entry) : std::nullopt;
}

std::optional<SiteMapData> SiteMapData::fromJson(const QJsonObject& object)
{
    Reader r(object);
    SiteMapData site;
    site.schemaVersion = r.required("schema_version");
    site.domain = r.required("domain");
    site.displayName = r.optional("display_name");
    site.logoURL = r.optional("logo_url");
    site.lastUpdated = r.required("last_updated");
    site.updatedBy = r.optional("updated_by");
    const auto limits = RateLimitsData::fromJson(r.object("rate_limits"));
    if (!limits)
        r.fail();
    site.rateLimits = limits.value_or(RateLimitsData{});
    const QJsonObject pages = r.object("pages");
    for (auto it = pages.begin(); it != pages.end(); ++it) {
        const auto page = it.value().isObject() ? PageMap::fromJson(it.value().toObject()) : std::nullopt;
        if (!page)
            r.fail();
        else
            site.pages.insert(it.key(), *page);
    }
    site.selectorHistory = r.list<SelectorHistoryEntry>("selector_history");
    return r.ok() ? std::optional(site) : std::nullopt;
}

std::optional<SiteMapData> SiteMapData::fromJson(const QByteArray& bytes)
{
    const auto object = objectOf(bytes);
    return object ? fromJson(*object) : std::nullopt;
}

std::optional<FlowFunnelStep> FlowFunnelStep::fromJson(const QJsonObject& object)
{
    Reader r(object);
    FlowFunnelStep step{r.required("id"), r.required("action")};
    return r.ok() ? std::optional(step) : std::nullopt;
}

std::optional<FlowFunnel> FlowFunnel::fromJson(const QJsonObject& object)
{
    Reader r(object);
    FlowFunnel funnel;
    funnel.id = r.required("id");
    funnel.name = r.required("name");
    funnel.description = r.optional("description");
    funnel.repeatable = r.optionalBool("repeatable");
    funnel.steps = r.list<FlowFunnelStep>("steps");
    return r.ok() ? std::optional(funnel) : std::nullopt;
}

std::optional<FlowData> FlowData::fromJson(const QJsonObject& object)
{
    Reader r(object);
    FlowData flow;
    flow.schemaVersion = r.required("schema_version");
    flow.id = r.required("id");
    flow.routineId = r.required("routine_id");
    flow.site = r.required("site");
    flow.status = r.required("status");
    flow.lastUpdated = r.required("last_updated");
    flow.createdBy = r.optional("created_by");
    flow.runCount = r.integer("run_count");
    flow.funnels = r.list<FlowFunnel>("funnels");
    return r.ok() ? std::optional(flow) : std::nullopt;
}

std::optional<FlowData> FlowData::fromJson(const QByteArray& bytes)
{
    const auto object = objectOf(bytes);
    return object ? fromJson(*object) : std::nullopt;
}

QString SiteIntegration::statusLabel() const
{
    if (flows.isEmpty())
        return QStringLiteral("Map Only");
    const auto any = [this](const char* status) {
        return std::any_of(flows.begin(), flows.end(),
                           [status](const FlowData& flow) { return flow.status == QLatin1String(status); });
    };
    if (any("active"))
        return QStringLiteral("Active");
    if (any("validated"))
        return QStringLiteral("Validated");
    return QStringLiteral("Draft");
}

QColor SiteIntegration::statusColor() const
{
    const QString label = statusLabel();
    if (label == QLatin1String("Active"))
        return QColor(QStringLiteral("#34C759"));
    if (label == QLatin1String("Validated"))
        return QColor(QStringLiteral("#007AFF"));
    if (label == QLatin1String("Draft"))
        return QColor(QStringLiteral("#FF9500"));
    QColor white(Qt::white);
    white.setAlphaF(0.45);
    return white;
}

} // namespace velmo
