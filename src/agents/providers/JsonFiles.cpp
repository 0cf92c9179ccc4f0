#include "agents/providers/JsonFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>

namespace velmo {

JsonFileRead readJsonFile(const QString& path)
{
    JsonFileRead result;
    QFile file(path);
    if (!file.exists())
        return result;
    if (!file.open(QIODevice::ReadOnly)) {
        result.status = JsonFileRead::Status::unreadable;
        result.error = file.errorString();
        return result;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        result.status = JsonFileRead::Status::invalid;
        result.error = parseError.errorString();
        return result;
    }
    result.status = document.isObject() ? JsonFileRead::Status::object : JsonFileRead::Status::notObject;
    result.object = document.object();
    return result;
}

QByteArray prettyJson(const QJsonObject& object)
{
    // A slash appears in JSON text only inside strings, so escaping every one is safe.
    return QJsonDocument(object).toJson(QJsonDocument::Indented).replace("/", "\\/");
}

std::optional<QString> writeJsonFileAtomically(const QString& path, const QJsonObject& object)
{
    const bool existed = QFileInfo::exists(path);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    if (!existed)
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (file.write(prettyJson(object)) < 0 || !file.commit())
        return file.errorString();
    return std::nullopt;
}

} // namespace velmo
