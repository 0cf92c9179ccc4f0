#pragma once
// Browser Weft knowledge: a site's recorded map and its replayable flows, read
// from the snake_case JSON files of "coordination/knowledge/browser-weft".
#include <QColor>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace velmo {

struct RateLimitsData {
    qint64 minDelayMs = 0;
    qint64 maxDelayMs = 0;
    qint64 maxRequestsPerMinute = 0;
    qint64 cooldownAfterErrorMs = 0;

    static std::optional<RateLimitsData> fromJson(const QJsonObject& object);
    bool operator==(const RateLimitsData&) const = default;
};

struct PageMap {
    std::optional<QString> urlPattern;
    std::optional<QString> description;
    std::optional<QString> readySelector;
    QMap<QString, QString> selectors;

    static std::optional<PageMap> fromJson(const QJsonObject& object);
    bool operator==(const PageMap&) const = default;
};

struct SelectorHistoryEntry {
    QString oldSelector;
    QString newSelector;
    std::optional<QString> reason;
    QString healedAt;
    std::optional<QString> healedBy;

    // "<healedAt>-<oldSelector>"
    QString id() const;
    static std::optional<SelectorHistoryEntry> fromJson(const QJsonObject& object);
    bool operator==(const SelectorHistoryEntry&) const = default;
};

struct SiteMapData {
    QString schemaVersion;
    QString domain;
    std::optional<QString> displayName;
    std::optional<QString> logoURL;
    QString lastUpdated;
    std::optional<QString> updatedBy;
    RateLimitsData rateLimits;
    QMap<QString, PageMap> pages;
    QList<SelectorHistoryEntry> selectorHistory;

    static std::optional<SiteMapData> fromJson(const QJsonObject& object);
    static std::optional<SiteMapData> fromJson(const QByteArray& bytes);
    bool operator==(const SiteMapData&) const = default;
};

struct FlowFunnelStep {
    QString id;
    QString action;

    static std::optional<FlowFunnelStep> fromJson(const QJsonObject& object);
    bool operator==(const FlowFunnelStep&) const = default;
};

struct FlowFunnel {
    QString id;
    QString name;
    std::optional<QString> description;
    std::optional<bool> repeatable;
    QList<FlowFunnelStep> steps;

    static std::optional<FlowFunnel> fromJson(const QJsonObject& object);
    bool operator==(const FlowFunnel&) const = default;
};

struct FlowData {
    QString schemaVersion;
    QString id;
    QString routineId;
    QString site;
    QString status;
    QString lastUpdated;
    std::optional<QString> createdBy;
    qint64 runCount = 0;
    QList<FlowFunnel> funnels;

    static std::optional<FlowData> fromJson(const QJsonObject& object);
    static std::optional<FlowData> fromJson(const QByteArray& bytes);
    bool operator==(const FlowData&) const = default;
};

struct SiteIntegration {
    QString id;                 // the site map's domain
    SiteMapData siteMap;
    QList<FlowData> flows;
    QString siteMapFileURL;
    QStringList flowFileURLs;

    // "Map Only", "Active", "Validated" or "Draft".
    QString statusLabel() const;
    QColor statusColor() const;
    bool operator==(const SiteIntegration&) const = default;
};

} // namespace velmo
