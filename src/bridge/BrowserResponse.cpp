#include "bridge/BrowserResponse.h"

#include "core/JsonText.h"
#include "core/StrictJsonReader.h"

#include <QJsonDocument>
#include <array>

namespace velmo {
namespace {

constexpr std::array<std::pair<ResponseDataType, const char*>, 7> kDataTypes{{
    {ResponseDataType::navigation, "navigation"},
    {ResponseDataType::extraction, "extraction"},
    {ResponseDataType::screenshot, "screenshot"},
    {ResponseDataType::jsResult, "js_result"},
    {ResponseDataType::status, "status"},
    {ResponseDataType::memoryResult, "memory_result"},
    {ResponseDataType::empty, "empty"},
}};

void readRecord(ResponseData& data, StrictJsonReader& in)
{
    switch (data.type) {
    case ResponseDataType::navigation:
        data.currentUrl = in.requiredString("currentUrl").value_or(QString());
        data.title = in.requiredString("title").value_or(QString());
        break;
    case ResponseDataType::extraction: {
        data.content = in.requiredString("content").value_or(QString());
        const auto type = in.requiredString("extractType");
        if (type) {
            if (const auto parsed = browserExtractTypeFromRaw(*type))
                data.extractType = *parsed;
            else
                in.fail(QStringLiteral("unknown extract type '%1'").arg(*type));
        }
        break;
    }
    case ResponseDataType::screenshot:
        data.imageBase64 = in.requiredString("imageBase64").value_or(QString());
        data.width = in.optionalInteger("width").value_or(0);
        data.height = in.optionalInteger("height").value_or(0);
        break;
    case ResponseDataType::jsResult:
        data.result = in.requiredString("result").value_or(QString());
        break;
    case ResponseDataType::status:
        data.isOpen = in.requiredBool("isOpen").value_or(false);
        data.statusUrl = in.optionalString("currentUrl");
        data.statusTitle = in.optionalString("title");
        break;
    case ResponseDataType::memoryResult:
        data.memoryResult.status = in.requiredString("status").value_or(QString());
        data.memoryResult.payload = in.requiredString("payload").value_or(QString());
        break;
    case ResponseDataType::empty:
        break;
    }
}

} // namespace

QString rawValue(ResponseDataType type)
{
    for (const auto& [candidate, raw] : kDataTypes) {
        if (candidate == type)
            return QString::fromLatin1(raw);
    }
    return {};
}

std::optional<ResponseDataType> responseDataTypeFromRaw(const QString& raw)
{
    for (const auto& [type, name] : kDataTypes) {
        if (raw == QLatin1String(name))
            return type;
    }
    return std::nullopt;
}

ResponseData ResponseData::navigation(const QString& currentUrl, const QString& title)
{
    ResponseData data;
    data.type = ResponseDataType::navigation;
    data.currentUrl = currentUrl;
    data.title = title;
    return data;
}

ResponseData ResponseData::extraction(const QString& content, BrowserExtractType type)
{
    ResponseData data;
    data.type = ResponseDataType::extraction;
    data.content = content;
    data.extractType = type;
    return data;
}

ResponseData ResponseData::screenshot(const QString& imageBase64, qint64 width, qint64 height)
{
    ResponseData data;
    data.type = ResponseDataType::screenshot;
    data.imageBase64 = imageBase64;
    data.width = width;
    data.height = height;
    return data;
}

ResponseData ResponseData::jsResult(const QString& result)
{
    ResponseData data;
    data.type = ResponseDataType::jsResult;
    data.result = result;
    return data;
}

ResponseData ResponseData::status(bool isOpen, std::optional<QString> currentUrl, std::optional<QString> title)
{
    ResponseData data;
    data.type = ResponseDataType::status;
    data.isOpen = isOpen;
    data.statusUrl = std::move(currentUrl);
    data.statusTitle = std::move(title);
    return data;
}

ResponseData ResponseData::memory(const MemoryResultData& result)
{
    ResponseData data;
    data.type = ResponseDataType::memoryResult;
    data.memoryResult = result;
    return data;
}

ResponseData ResponseData::empty()
{
    return ResponseData();
}

Result<ResponseData, QString> ResponseData::fromJson(const QJsonObject& object)
{
    StrictJsonReader top(object, QStringLiteral("data"));
    const auto typeName = top.requiredString("type");
    if (!typeName)
        return top.error();
    const auto type = responseDataTypeFromRaw(*typeName);
    if (!type)
        return QStringLiteral("unknown data type '%1'").arg(*typeName);
    ResponseData data;
    data.type = *type;
    if (*type == ResponseDataType::empty)
        return data;
    const auto record = top.requiredObject("data");
    if (!record)
        return top.error();
    StrictJsonReader in(*record, QStringLiteral("data.data"));
    readRecord(data, in);
    if (in.failed())
        return in.error();
    return data;
}

QJsonObject ResponseData::toJson() const
{
    QJsonObject object{{QStringLiteral("type"), rawValue(type)}};
    QJsonObject record;
    switch (type) {
    case ResponseDataType::navigation:
        record = {{QStringLiteral("currentUrl"), currentUrl}, {QStringLiteral("title"), title}};
        break;
    case ResponseDataType::extraction:
        record = {{QStringLiteral("content"), content}, {QStringLiteral("extractType"), rawValue(extractType)}};
        break;
    case ResponseDataType::screenshot:
        record = {{QStringLiteral("imageBase64"), imageBase64},
                  {QStringLiteral("width"), width},
                  {QStringLiteral("height"), height}};
        break;
    case ResponseDataType::jsResult:
        record = {{QStringLiteral("result"), result}};
        break;
    case ResponseDataType::status:
        record = {{QStringLiteral("isOpen"), isOpen}};
        if (statusUrl)
            record.insert(QStringLiteral("currentUrl"), *statusUrl);
        if (statusTitle)
            record.insert(QStringLiteral("title"), *statusTitle);
        break;
    case ResponseDataType::memoryResult:
        record = memoryResult.toJson();
        break;
    case ResponseDataType::empty:
        return object; // no data key
    }
    object.insert(QStringLiteral("data"), record);
    return object;
}

BrowserResponse BrowserResponse::succeeded(const BrowserMessage& request, std::optional<ResponseData> data)
{
    BrowserResponse response;
    response.id = request.id;
    response.success = true;
    response.data = std::move(data);
    response.replyRoute = request.replyRoute;
    return response;
}

BrowserResponse BrowserResponse::failed(const BrowserMessage& request, const QString& error)
{
    BrowserResponse response;
    response.id = request.id;
    response.success = false;
    response.error = error;
    response.replyRoute = request.replyRoute;
    return response;
}

Result<BrowserResponse, QString> BrowserResponse::fromJson(const QJsonObject& object)
{
    StrictJsonReader in(object, {});
    BrowserResponse response;
    response.id = in.requiredString("id").value_or(QString());
    response.success = in.requiredBool("success").value_or(false);
    const auto data = in.optionalObject("data");
    response.error = in.optionalString("error");
    if (in.failed())
        return in.error();
    if (data) {
        auto decoded = ResponseData::fromJson(*data);
        if (!decoded)
            return decoded.error();
        response.data = decoded.value();
    }
    return response;
}

QJsonObject BrowserResponse::toJson() const
{
    QJsonObject object{{QStringLiteral("id"), id}, {QStringLiteral("success"), success}};
    if (data)
        object.insert(QStringLiteral("data"), data->toJson());
    if (error)
        object.insert(QStringLiteral("error"), *error);
    return object;
}

namespace {

// Writes `"key":` and the text (after a comma when it follows another
// member); keys go in the order Qt's JSON objects sort them.
void appendText(QByteArray& out, const char* key, QStringView text, bool afterMember = false)
{
    appendJsonKey(out, QLatin1StringView(key), afterMember);
    appendJsonString(out, text);
}

void appendRecord(QByteArray& out, const ResponseData& data)
{
    out += '{';
    switch (data.type) {
    case ResponseDataType::navigation:
        appendText(out, "currentUrl", data.currentUrl);
        appendText(out, "title", data.title, true);
        break;
    case ResponseDataType::extraction:
        appendText(out, "content", data.content);
        appendText(out, "extractType", rawValue(data.extractType), true);
        break;
    case ResponseDataType::screenshot:
        appendJsonKey(out, QLatin1StringView("height"));
        out += QByteArray::number(data.height);
        appendText(out, "imageBase64", data.imageBase64, true);
        appendJsonKey(out, QLatin1StringView("width"), true);
        out += QByteArray::number(data.width);
        break;
    case ResponseDataType::jsResult:
        appendText(out, "result", data.result);
        break;
    case ResponseDataType::status:
        if (data.statusUrl)
            appendText(out, "currentUrl", *data.statusUrl);
        appendJsonKey(out, QLatin1StringView("isOpen"), data.statusUrl.has_value());
        out += data.isOpen ? "true" : "false";
        if (data.statusTitle)
            appendText(out, "title", *data.statusTitle, true);
        break;
    case ResponseDataType::memoryResult:
        appendText(out, "payload", data.memoryResult.payload);
        appendText(out, "status", data.memoryResult.status, true);
        break;
    case ResponseDataType::empty:
        break;
    }
    out += '}';
}

} // namespace

QByteArray BrowserResponse::encode() const
{
    // Written directly (every reply goes through here, memory results and
    // screenshots are long): the bytes of toJson() in Qt's compact form.
    // A memory payload is JSON text, whose quotes take escapes besides.
    QByteArray out;
    out.reserve(64 + id.size() + (error ? error->size() : 0)
                + (data ? data->memoryResult.payload.size() * 5 / 4 + data->imageBase64.size()
                              + data->content.size() + data->result.size()
                        : 0));
    out += '{';
    if (data) {
        appendJsonKey(out, QLatin1StringView("data"));
        out += '{';
        const bool hasRecord = data->type != ResponseDataType::empty;
        if (hasRecord) {
            appendJsonKey(out, QLatin1StringView("data"));
            appendRecord(out, *data);
        }
        appendText(out, "type", rawValue(data->type), hasRecord);
        out += '}';
    }
    if (error)
        appendText(out, "error", *error, data.has_value());
    appendText(out, "id", id, data || error);
    appendJsonKey(out, QLatin1StringView("success"), true);
    out += success ? "true" : "false";
    out += '}';
    return out;
}

} // namespace velmo
