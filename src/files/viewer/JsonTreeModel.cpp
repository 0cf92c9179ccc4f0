#include "files/viewer/JsonTreeModel.h"

#include "core/Log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QPromise>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>
#include <optional>

namespace velmo {

struct JsonBatch {
    std::vector<JsonEntry> entries;
    QString error;
};

namespace {

// The number's own digits: a whole number as an integer, any other in the
// fewest digits that read back as the same value (3.14159, never 3.1415899999999999).
QString numberText(const QJsonValue& number)
{
    const QVariant stored = number.toVariant();
    if (stored.typeId() == QMetaType::LongLong)
        return QString::number(stored.toLongLong());
    const double value = number.toDouble();
    if (std::isfinite(value) && std::floor(value) == value && std::fabs(value) < 9007199254740992.0)
        return QString::number(qint64(value));
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Qt's reader takes only an object or an array at the top; wrapping the text
// in one array that must hold exactly one element admits fragments without
// admitting "1, 2".
std::optional<QJsonValue> parseValue(const QString& text, QString* error)
{
    QByteArray wrapped = text.toUtf8();
    wrapped.prepend('[');
    wrapped.append("\n]");
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(wrapped, &parseError);
    if (parseError.error == QJsonParseError::NoError && document.isArray() && document.array().size() == 1)
        return document.array().at(0);
    const QString reason = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                                         : QStringLiteral("expected exactly one value");
    *error = QStringLiteral("%1 at offset %2").arg(reason).arg(std::max(0, parseError.offset - 1));
    if (text.trimmed().isEmpty())
        *error = QStringLiteral("The document is empty");
    return std::nullopt;
}

// Walks a parsed value in document order, a given number of values at a time,
// so the first rows can be handed over before the rest is laid out.
class JsonFlattener {
public:
    explicit JsonFlattener(QJsonValue root) : m_root(std::move(root)) {}

    bool atEnd() const { return m_rootDone && m_stack.empty(); }

    void next(std::vector<JsonEntry>& out, size_t budget)
    {
        out.reserve(out.size() + budget);
        if (!m_rootDone && budget > 0) {
            emitValue(m_root, {}, false, 0, out);
            m_rootDone = true;
            --budget;
        }
        while (budget > 0 && !m_stack.empty()) {
            Frame& top = m_stack.back();
            if (top.next == top.size) {
                m_stack.pop_back();
                continue;
            }
            const qsizetype at = top.next++;
            const int depth = top.depth + 1;
            if (top.isObject) {
                const auto it = top.object.constBegin() + top.order[size_t(at)];
                emitValue(it.value(), it.key(), true, depth, out);
            } else {
                emitValue(top.array.at(at), u'[' + QString::number(at) + u']', true, depth, out);
            }
            --budget;
        }
    }

private:
    struct Frame {
        QJsonObject object;
        QJsonArray array;
        std::vector<qsizetype> order; // object members by key
        bool isObject = false;
        qsizetype next = 0;
        qsizetype size = 0;
        int depth = 0;
    };

    void emitValue(const QJsonValue& value, const QString& key, bool hasKey, int depth, std::vector<JsonEntry>& out)
    {
        JsonEntry entry;
        entry.key = key;
        entry.hasKey = hasKey;
        entry.depth = depth;
        switch (value.type()) {
        case QJsonValue::Object: {
            entry.kind = JsonEntry::Kind::object;
            Frame frame{.object = value.toObject(), .isObject = true, .depth = depth};
            frame.size = entry.count = frame.object.size();
            frame.order = keyOrder(frame.object);
            if (frame.size > 0)
                m_stack.push_back(std::move(frame));
            break;
        }
        case QJsonValue::Array: {
            entry.kind = JsonEntry::Kind::array;
            Frame frame{.array = value.toArray(), .depth = depth};
            frame.size = entry.count = frame.array.size();
            if (frame.size > 0)
                m_stack.push_back(std::move(frame));
            break;
        }
        case QJsonValue::String:
            entry.kind = JsonEntry::Kind::string;
            entry.value = value.toString();
            break;
        case QJsonValue::Double:
            entry.kind = JsonEntry::Kind::number;
            entry.value = numberText(value);
            break;
        case QJsonValue::Bool:
            entry.kind = JsonEntry::Kind::boolean;
            entry.value = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
            break;
        default:
            entry.kind = JsonEntry::Kind::null;
            break;
        }
        out.push_back(std::move(entry));
    }

    // Member positions ordered by Unicode scalar values after canonical composition.
    static std::vector<qsizetype> keyOrder(const QJsonObject& object)
    {
        std::vector<std::pair<QList<uint>, qsizetype>> keys;
        keys.reserve(size_t(object.size()));
        qsizetype position = 0;
        for (auto it = object.constBegin(); it != object.constEnd(); ++it)
            keys.emplace_back(it.key().normalized(QString::NormalizationForm_C).toUcs4(), position++);
        std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<qsizetype> order;
        order.reserve(keys.size());
        for (const auto& key : keys)
            order.push_back(key.second);
        return order;
    }

    QJsonValue m_root;
    bool m_rootDone = false;
    std::vector<Frame> m_stack;
};

// The worker: the whole text is checked first, then values follow in batches
// that grow, so the first screen arrives right after the parse.
void produceBatches(QPromise<std::shared_ptr<JsonBatch>>& promise, const QString& text)
{
    QString error;
    const std::optional<QJsonValue> root = parseValue(text, &error);
    if (!root) {
        promise.addResult(std::make_shared<JsonBatch>(JsonBatch{{}, error}));
        return;
    }
    JsonFlattener flattener(*root);
    size_t budget = JsonTreeModel::firstBatch;
    while (!flattener.atEnd() && !promise.isCanceled()) {
        auto batch = std::make_shared<JsonBatch>();
        flattener.next(batch->entries, budget);
        promise.addResult(std::move(batch));
        budget = std::min(budget * 4, JsonTreeModel::largestBatch);
    }
}

} // namespace

ParsedJson parseJsonTree(const QString& text)
{
    ParsedJson result;
    const std::optional<QJsonValue> root = parseValue(text, &result.error);
    if (!root)
        return result;
    JsonFlattener flattener(*root);
    while (!flattener.atEnd())
        flattener.next(result.entries, JsonTreeModel::largestBatch);
    return result;
}

QString jsonValueText(const JsonEntry& entry)
{
    switch (entry.kind) {
    case JsonEntry::Kind::string: return u'"' + entry.value + u'"';
    case JsonEntry::Kind::number:
    case JsonEntry::Kind::boolean: return entry.value;
    case JsonEntry::Kind::object:
        return QStringLiteral("{ %1 %2 }").arg(entry.count).arg(entry.count == 1 ? "key" : "keys");
    case JsonEntry::Kind::array:
        return QStringLiteral("[ %1 %2 ]").arg(entry.count).arg(entry.count == 1 ? "item" : "items");
    case JsonEntry::Kind::null: return QStringLiteral("null");
    }
    return {};
}

JsonTreeModel::JsonTreeModel(QObject* parent) : QAbstractListModel(parent) {}

JsonTreeModel::~JsonTreeModel() { stopWorker(); }

void JsonTreeModel::stopWorker()
{
    if (!m_watcher)
        return;
    // The worker notices at its next batch; nothing it still sends reaches us.
    m_watcher->disconnect(this);
    m_watcher->future().cancel();
    m_watcher->deleteLater();
    m_watcher = nullptr;
}

void JsonTreeModel::setContent(const QString& content)
{
    m_content = content;
    emit contentChanged();
    stopWorker();
    m_awaitingFirst = true;
    m_complete = false;
    m_watcher = new Watcher(this);
    Watcher* watcher = m_watcher;
    connect(watcher, &Watcher::resultsReadyAt, this, &JsonTreeModel::receive);
    connect(watcher, &Watcher::finished, this, &JsonTreeModel::finish);
    watcher->setFuture(QtConcurrent::run(produceBatches, content));
}

void JsonTreeModel::receive(int begin, int end)
{
    for (int i = begin; i < end; ++i) {
        const std::shared_ptr<JsonBatch> batch = m_watcher->resultAt(i);
        if (m_awaitingFirst) {
            // The previous document's rows stay until the new one has its first rows.
            m_awaitingFirst = false;
            if (!batch->error.isEmpty())
                logError(fileViewer) << "JSON parse error: " << batch->error;
            reset(batch->error);
            append(std::move(batch->entries));
            m_ready = true;
            emit parsed();
        } else {
            append(std::move(batch->entries));
        }
        batch->entries = {};
    }
}

void JsonTreeModel::finish()
{
    if (m_watcher) {
        m_watcher->deleteLater();
        m_watcher = nullptr;
    }
    m_complete = true;
    emit completed();
}

void JsonTreeModel::setDocument(ParsedJson document)
{
    stopWorker();
    if (!document.error.isEmpty())
        logError(fileViewer) << "JSON parse error: " << document.error;
    reset(document.error);
    append(std::move(document.entries));
    m_ready = true;
    m_complete = true;
    emit parsed();
    emit completed();
}

void JsonTreeModel::reset(const QString& error)
{
    beginResetModel(); // a new document: nothing of the old rows carries over
    m_entries.clear();
    m_rows.clear();
    m_lastAtDepth.clear();
    m_openAtDepth.clear();
    m_parseError = error;
    endResetModel();
}

void JsonTreeModel::append(std::vector<JsonEntry>&& entries)
{
    if (entries.empty())
        return;
    std::vector<int> visible;
    visible.reserve(entries.size());
    int index = int(m_entries.size());
    for (const JsonEntry& entry : entries) {
        const size_t depth = size_t(entry.depth);
        // Document order: the parent is the last value one level up.
        const bool shown = depth == 0 || m_openAtDepth[depth - 1];
        m_lastAtDepth.resize(depth + 1);
        m_openAtDepth.resize(depth + 1);
        m_lastAtDepth[depth] = index;
        m_openAtDepth[depth] = shown && entry.expanded && entry.isContainer();
        if (shown)
            visible.push_back(index);
        ++index;
    }
    m_entries.insert(m_entries.end(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
    if (visible.empty())
        return;
    const int first = int(m_rows.size());
    beginInsertRows({}, first, first + int(visible.size()) - 1);
    m_rows.insert(m_rows.end(), visible.begin(), visible.end());
    endInsertRows();
}

void JsonTreeModel::recomputeOpenPath()
{
    for (size_t depth = 0; depth < m_lastAtDepth.size(); ++depth) {
        const JsonEntry& entry = m_entries[size_t(m_lastAtDepth[depth])];
        const bool shown = depth == 0 || m_openAtDepth[depth - 1];
        m_openAtDepth[depth] = shown && entry.expanded && entry.isContainer();
    }
}

void JsonTreeModel::toggleExpanded(int row)
{
    if (row < 0 || row >= int(m_rows.size()))
        return;
    const size_t index = size_t(m_rows[size_t(row)]);
    JsonEntry& entry = m_entries[index];
    if (!entry.isContainer())
        return;
    const int depth = entry.depth;
    const QModelIndex at = this->index(row);
    if (entry.expanded) {
        size_t end = size_t(row) + 1;
        while (end < m_rows.size() && m_entries[size_t(m_rows[end])].depth > depth)
            ++end;
        entry.expanded = false;
        if (end > size_t(row) + 1) {
            beginRemoveRows({}, row + 1, int(end) - 1);
            m_rows.erase(m_rows.begin() + row + 1, m_rows.begin() + qsizetype(end));
            endRemoveRows();
        }
    } else {
        // The descendants follow the value in document order; all come back unfolded.
        entry.expanded = true;
        std::vector<int> inserted;
        for (size_t i = index + 1; i < m_entries.size() && m_entries[i].depth > depth; ++i) {
            m_entries[i].expanded = true;
            inserted.push_back(int(i));
        }
        if (!inserted.empty()) {
            beginInsertRows({}, row + 1, row + int(inserted.size()));
            m_rows.insert(m_rows.begin() + row + 1, inserted.begin(), inserted.end());
            endInsertRows();
        }
    }
    recomputeOpenPath();
    emit dataChanged(at, at, {ExpandedRole});
}

int JsonTreeModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant JsonTreeModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const JsonEntry& entry = m_entries[size_t(m_rows[size_t(index.row())])];
    switch (role) {
    case KeyRole: return entry.key;
    case HasKeyRole: return entry.hasKey;
    case ValueTextRole: return jsonValueText(entry);
    case KindRole: return int(entry.kind);
    case DepthRole: return entry.depth;
    case ExpandableRole: return entry.isContainer();
    case ExpandedRole: return entry.expanded;
    default: return {};
    }
}

QHash<int, QByteArray> JsonTreeModel::roleNames() const
{
    return {{KeyRole, "key"}, {HasKeyRole, "hasKey"}, {ValueTextRole, "valueText"}, {KindRole, "kind"},
            {DepthRole, "depth"}, {ExpandableRole, "expandable"}, {ExpandedRole, "expanded"}};
}

} // namespace velmo
