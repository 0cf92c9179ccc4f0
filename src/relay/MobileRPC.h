#pragma once
// The JSON-RPC 2.0 messages of the phone protocol. Deviations from JSON-RPC
// 2.0 kept for the phone: ids are always text, params are always an object,
// results are always an object, error objects carry no "data", batches are
// not accepted, and a request that fails to decode is answered with id
// "unknown". Values are plain JSON values (QJsonValue).
#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

namespace velmo {

namespace RelayError {
inline constexpr int parseError = -32700;
inline constexpr int invalidRequest = -32600;
inline constexpr int methodNotFound = -32601;
inline constexpr int invalidParams = -32602;
inline constexpr int internalError = -32603;
inline constexpr int authRequired = -32000;
inline constexpr int invalidToken = -32001;
inline constexpr int agentNotFound = -32003;
inline constexpr int fileNotFound = -32004;
inline constexpr int deviceNotTrusted = -32006;
inline constexpr int challengeFailed = -32007;
inline constexpr int deviceIdentityMissing = -32008;
inline constexpr int workspaceNotFound = -32009;
inline constexpr int signatureRefused = -32010;
} // namespace RelayError

// A phone's message is at most kMaxMessageBytes. One over it, up to the
// transport's bound, is still read so that the phone is told in words why it
// was refused; past that bound the line is closed (1009) unread.
inline constexpr qint64 kMaxMessageBytes = 4 * 1024 * 1024;
inline constexpr qint64 kMaxTransportBytes = 8 * 1024 * 1024;

struct MobileRPCRequest {
    QString jsonrpc;
    QString method;
    std::optional<QJsonObject> params;
    QString id;
    std::optional<QString> sig;
    std::optional<QString> ts;
    std::optional<QString> deviceId;

    // A parameter counts only when it is present as a JSON string.
    std::optional<QString> stringParam(const QString& key) const;

    // Fails as a whole on a missing or mistyped field, a non-object params or a
    // message that is not one JSON object.
    static std::optional<MobileRPCRequest> decode(const QByteArray& bytes, QString* error = nullptr);
    static std::optional<MobileRPCRequest> fromJson(const QJsonObject& object, QString* error = nullptr);
    QJsonObject toJson() const;
};

struct MobileRPCError {
    int code = 0;
    QString message;
};

struct MobileRPCResponse {
    std::optional<QJsonObject> result;
    std::optional<MobileRPCError> error;
    std::optional<QString> id;

    static MobileRPCResponse success(const QString& id, QJsonObject result);
    static MobileRPCResponse failure(const std::optional<QString>& id, int code, const QString& message);
    // The refusal of a message over kMaxMessageBytes: the request's id when
    // the message is one, else "unknown".
    static MobileRPCResponse tooLarge(const QByteArray& message);
    static MobileRPCResponse tooLarge(const std::optional<QString>& id, qint64 bytes);
    bool isError() const { return error.has_value(); }

    QJsonObject toJson() const;
    QByteArray encode() const;
};

struct MobileRPCNotification {
    QString method;
    std::optional<QJsonObject> params;

    QJsonObject toJson() const;
    QByteArray encode() const;
};

} // namespace velmo
