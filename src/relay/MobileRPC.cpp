#include "relay/MobileRPC.h"

#include "core/FileSizeText.h"

#include <QJsonDocument>
#include <QJsonParseError>

namespace velmo {
namespace {

bool readText(const QJsonObject& object, const char* key, QString& out, QString* error)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString()) {
        if (error)
            *error = QStringLiteral("field '%1' missing or not a string").arg(QLatin1String(key));
        return false;
    }
    out = value.toString();
    return true;
}

// Absent and null both mean none; any other non-string fails the request.
bool readOptionalText(const QJsonObject& object, const char* key, std::optional<QString>& out, QString* error)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString()) {
        if (error)
            *error = QStringLiteral("field '%1' is not a string").arg(QLatin1String(key));
        return false;
    }
    out = value.toString();
    return true;
}

} // namespace

std::optional<QString> MobileRPCRequest::stringParam(const QString& key) const
{
    if (!params)
        return std::nullopt;
    const QJsonValue value = params->value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

std::optional<MobileRPCRequest> MobileRPCRequest::decode(const QByteArray& bytes, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        if (error)
            *error = parseError.errorString();
        return std::nullopt;
    }
    if (!document.isObject()) {
        if (error)
            *error = QStringLiteral("the message is not a JSON object");
        return std::nullopt;
    }
    return fromJson(document.object(), error);
}

std::optional<MobileRPCRequest> MobileRPCRequest::fromJson(const QJsonObject& object, QString* error)
{
    MobileRPCRequest request;
    if (!readText(object, "jsonrpc", request.jsonrpc, error) || !readText(object, "method", request.method, error)
        || !readText(object, "id", request.id, error))
        return std::nullopt;
    const QJsonValue params = object.value(QLatin1String("params"));
    if (params.isObject()) {
        request.params = params.toObject();
    } else if (!params.isUndefined() && !params.isNull()) {
        if (error)
            *error = QStringLiteral("field 'params' is not an object");
        return std::nullopt;
    }
    if (!readOptionalText(object, "_sig", request.sig, error) || !readOptionalText(object, "_ts", request.ts, error)
        || !readOptionalText(object, "_deviceId", request.deviceId, error))
        return std::nullopt;
    return request;
}

QJsonObject MobileRPCRequest::toJson() const
{
    QJsonObject object{{QStringLiteral("jsonrpc"), jsonrpc}, {QStringLiteral("method"), method}, {QStringLiteral("id"), id}};
    if (params)
        object.insert(QStringLiteral("params"), *params);
    if (sig)
        object.insert(QStringLiteral("_sig"), *sig);
    if (ts)
        object.insert(QStringLiteral("_ts"), *ts);
    if (deviceId)
        object.insert(QStringLiteral("_deviceId"), *deviceId);
    return object;
}

MobileRPCResponse MobileRPCResponse::success(const QString& id, QJsonObject result)
{
    return {std::move(result), std::nullopt, id};
}

MobileRPCResponse MobileRPCResponse::failure(const std::optional<QString>& id, int code, const QString& message)
{
    return {std::nullopt, MobileRPCError{code, message}, id};
}

MobileRPCResponse MobileRPCResponse::tooLarge(const QByteArray& message)
{
    const auto request = MobileRPCRequest::decode(message);
    return tooLarge(request ? request->id : QStringLiteral("unknown"), message.size());
}

MobileRPCResponse MobileRPCResponse::tooLarge(const std::optional<QString>& id, qint64 bytes)
{
    const SizeOverLimitText sizes = sizeOverLimitText(bytes, kMaxMessageBytes);
    return failure(id, RelayError::invalidRequest,
        QStringLiteral("The message is %1; a message can be %2 at most.").arg(sizes.size, sizes.limit));
}

QJsonObject MobileRPCResponse::toJson() const
{
    QJsonObject object{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")}};
    if (result)
        object.insert(QStringLiteral("result"), *result);
    if (error)
        object.insert(QStringLiteral("error"),
                      QJsonObject{{QStringLiteral("code"), error->code}, {QStringLiteral("message"), error->message}});
    if (id)
        object.insert(QStringLiteral("id"), *id);
    return object;
}

QByteArray MobileRPCResponse::encode() const
{
    return QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
}

QJsonObject MobileRPCNotification::toJson() const
{
    QJsonObject object{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")}, {QStringLiteral("method"), method}};
    if (params)
        object.insert(QStringLiteral("params"), *params);
    return object;
}

QByteArray MobileRPCNotification::encode() const
{
    return QJsonDocument(toJson()).toJson(QJsonDocument::Compact);
}

} // namespace velmo
