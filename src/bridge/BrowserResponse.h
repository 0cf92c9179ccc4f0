#pragma once
// The bridge's reply frame: the request's id, whether it succeeded, the
// command's result data and a failure text.
#include "core/Result.h"
#include "bridge/BrowserMessage.h"
#include "bridge/MemoryCommand.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace velmo {

enum class ResponseDataType { navigation, extraction, screenshot, jsResult, status, memoryResult, empty };

QString rawValue(ResponseDataType type);
std::optional<ResponseDataType> responseDataTypeFromRaw(const QString& raw);

// One result case; only the fields of its own case are written.
struct ResponseData {
    ResponseDataType type = ResponseDataType::empty;
    QString currentUrl;                  // navigation
    QString title;                       // navigation
    QString content;                     // extraction
    BrowserExtractType extractType = BrowserExtractType::text; // extraction
    QString imageBase64;                 // screenshot
    qint64 width = 0;                    // screenshot
    qint64 height = 0;                   // screenshot
    QString result;                      // jsResult
    bool isOpen = false;                 // status
    std::optional<QString> statusUrl;    // status: currentUrl, left out when none
    std::optional<QString> statusTitle;  // status: title, left out when none
    MemoryResultData memoryResult;       // memoryResult

    bool operator==(const ResponseData&) const = default;

    static ResponseData navigation(const QString& currentUrl, const QString& title);
    static ResponseData extraction(const QString& content, BrowserExtractType type);
    static ResponseData screenshot(const QString& imageBase64, qint64 width, qint64 height);
    static ResponseData jsResult(const QString& result);
    static ResponseData status(bool isOpen, std::optional<QString> currentUrl, std::optional<QString> title);
    static ResponseData memory(const MemoryResultData& result);
    static ResponseData empty();

    static Result<ResponseData, QString> fromJson(const QJsonObject& object);
    QJsonObject toJson() const;
};

struct BrowserResponse {
    QString id;
    bool success = false;
    std::optional<ResponseData> data;
    std::optional<QString> error;
    // Copied from the request; see BrowserMessage::replyRoute.
    quint64 replyRoute = 0;

    bool operator==(const BrowserResponse&) const = default;

    static BrowserResponse succeeded(const BrowserMessage& request, std::optional<ResponseData> data);
    static BrowserResponse failed(const BrowserMessage& request, const QString& error);

    static Result<BrowserResponse, QString> fromJson(const QJsonObject& object);
    QJsonObject toJson() const;
    // Compact JSON text of the frame.
    QByteArray encode() const;
};

} // namespace velmo
