// The bridge's request frames and the memory commands they carry: what
// decodes must encode and decode again to an equal value, and a frame read
// the plain way must read the same through Qt's JSON reader.
#include "FuzzTarget.h"
#include "bridge/BrowserMessage.h"
#include "bridge/MemoryCommand.h"

#include <QJsonDocument>

namespace {

using velmo::fuzz::require;

void roundTripFrame(const QByteArray& text)
{
    const auto decoded = velmo::BrowserMessage::decode(text);
    if (!decoded)
        return;
    decoded.value().command.summary();
    const QByteArray encoded = QJsonDocument(decoded.value().toJson()).toJson(QJsonDocument::Compact);
    const auto again = velmo::BrowserMessage::decode(encoded);
    require(again.ok(), "an encoded frame decodes", encoded + "\n" + (again ? QByteArray() : again.error().toUtf8()));
    require(again.value() == decoded.value(), "a frame survives encoding", encoded);
}

void plainFrameReadsAsTheGeneralWay(const QByteArray& text)
{
    const auto plain = velmo::BrowserMessage::decodePlain(text);
    if (!plain)
        return;
    const QJsonDocument document = QJsonDocument::fromJson(text);
    require(document.isObject(), "a plain frame is a JSON object", text);
    const auto general = velmo::BrowserMessage::fromJson(document.object());
    require(general.ok(), "a plain frame decodes the general way", text);
    require(general.value() == *plain, "a plain frame reads the same both ways", text);
}

void roundTripMemoryCommand(const QByteArray& text)
{
    const QJsonDocument document = QJsonDocument::fromJson(text);
    if (!document.isObject())
        return;
    const auto decoded = velmo::MemoryCommand::fromJson(document.object());
    if (decoded) {
        const QJsonObject encoded = decoded.value().toJson();
        const auto again = velmo::MemoryCommand::fromJson(encoded);
        const QByteArray shown = QJsonDocument(encoded).toJson(QJsonDocument::Compact);
        require(again.ok(), "an encoded memory command decodes", shown);
        require(again.value() == decoded.value(), "a memory command survives encoding", shown);
    }
    const auto result = velmo::MemoryResultData::fromJson(document.object());
    if (result) {
        const auto again = velmo::MemoryResultData::fromJson(result.value().toJson());
        require(again.ok() && again.value() == result.value(), "a memory result survives encoding");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text = velmo::fuzz::bytesOf(data, size);
    roundTripFrame(text);
    plainFrameReadsAsTheGeneralWay(text);
    roundTripMemoryCommand(text);
    return 0;
}
