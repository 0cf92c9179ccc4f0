#pragma once
// Browser-weft files for the integration tests: site maps and flows as the
// agents write them.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

namespace velmo::test {

inline QByteArray siteMapJson(const QString& domain, const QString& lastUpdated = "2025-03-14T09:00:00Z")
{
    return QStringLiteral(R"({"schema_version":"1","domain":"%1","last_updated":"%2",
        "rate_limits":{"min_delay_ms":1,"max_delay_ms":2,"max_requests_per_minute":3,"cooldown_after_error_ms":4},
        "pages":{"home":{"selectors":{"a":"#a","b":"#b"}}},"selector_history":[]})")
        .arg(domain, lastUpdated)
        .toUtf8();
}

inline QByteArray flowJson(const QString& domain, const QString& id, const QString& status = "active")
{
    return QStringLiteral(R"({"schema_version":"1","id":"%2","routine_id":"%2-routine","site":"%1","status":"%3",
        "last_updated":"2025-03-14T09:00:00Z","run_count":0,"funnels":[]})")
        .arg(domain, id, status)
        .toUtf8();
}

inline bool writeWeftFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace velmo::test
