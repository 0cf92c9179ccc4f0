#include "files/viewer/JsonTreeModel.h"

#include "core/Log.h"

#include <QFutureWatcher>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>

namespace velmo {

namespace {

QString numberText(double value)
{
    if (std::isfinite(value) && std::floor(value) == value && std::fabs(value) < 9007199254740992.0)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 17);
}

std::unique_ptr<JsonTreeNode> buildNode(const QJsonValue& value, const QString* key)
{
    auto node = std::make_unique<JsonTreeNode>();
    if (key) {
        node->key = *key;
        node->hasKey = true;
    }
    switch (value.type()) {
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        node->kind = JsonTreeNode::Kind::object;
        node->count = object.size();
        // Keys by Unicode scalar values after canonical composition.
        std::vector<std::pair<QList<uint>, QString>> keys;
        keys.reserve(object.size());
        for (auto it = object.begin(); it != object.end(); ++it)
            keys.emplace_back(it.key().normalized(QString::NormalizationForm_C).toUcs4(), it.key());
        std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        node->children.reserve(keys.size());
        for (const auto& k : keys)
            node->children.push_back(buildNode(object.value(k.second), &k.second));
        break;
    }
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        node->kind = JsonTreeNode::Kind::array;
        node->count = array.size();
        node->children.reserve(array.size());
        for (qsizetype i = 0; i < array.size(); ++i) {
            const QString index = u'[' + QString::number(i) + u']';
            node->children.push_back(buildNode(array.at(i), &index));
        }
        break;
    }
    case QJsonValue::String:
        node->kind = JsonTreeNode::Kind::string;
        node->value = value.toString();
        break;
    case QJsonValue::Double:
        node->kind = JsonTreeNode::Kind::number;
        node->value = numberText(value.toDouble());
        break;
    case QJsonValue::Bool:
        node->kind = JsonTreeNode::Kind::boolean;
        node->value = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
        break;
    default:
        node->kind = JsonTreeNode::Kind::null;
        break;
    }
    return node;
}

} // namespace

ParsedJson parseJsonTree(const QString& text)
{
    ParsedJson result;
    // Qt's reader takes only an object or an array at the top; wrapping the
    // text in one array that must hold exactly one element admits fragments
    // without admitting "1, 2".
    QByteArray wrapped = text.toUtf8();
    wrapped.prepend('[');
    wrapped.append("\n]");
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(wrapped, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1) {
        const QString reason = error.error != QJsonParseError::NoError ? error.errorString()
                                                                        : QStringLiteral("expected exactly one value");
        const int offset = std::max(0, error.offset - 1);
        result.error = QStringLiteral("%1 at offset %2").arg(reason).arg(offset);
        if (text.trimmed().isEmpty())
            result.error = QStringLiteral("The document is empty");
        return result;
    }
    result.root = buildNode(document.array().at(0), nullptr);
    return result;
}

QString jsonValueText(const JsonTreeNode& node)
{
    switch (node.kind) {
    case JsonTreeNode::Kind::string: return u'"' + node.value + u'"';
    case JsonTreeNode::Kind::number:
    case JsonTreeNode::Kind::boolean: return node.value;
    case JsonTreeNode::Kind::object:
        return QStringLiteral("{ %1 %2 }").arg(node.count).arg(node.count == 1 ? "key" : "keys");
    case JsonTreeNode::Kind::array:
        return QStringLiteral("[ %1 %2 ]").arg(node.count).arg(node.count == 1 ? "item" : "items");
    case JsonTreeNode::Kind::null: return QStringLiteral("null");
    }
    return {};
}

JsonTreeModel::JsonTreeModel(QObject* parent) : QAbstractListModel(parent) {}
JsonTreeModel::~JsonTreeModel() = default;

void JsonTreeModel::setContent(const QString& content)
{
    m_content = content;
    emit contentChanged();
    const quint64 generation = ++m_generation;
    auto* watcher = new QFutureWatcher<std::shared_ptr<ParsedJson>>(this);
    connect(watcher, &QFutureWatcher<std::shared_ptr<ParsedJson>>::finished, this, [this, watcher, generation] {
        auto result = watcher->result();
        watcher->deleteLater();
        if (generation == m_generation)
            setDocument(std::move(*result));
    });
    watcher->setFuture(QtConcurrent::run([content] { return std::make_shared<ParsedJson>(parseJsonTree(content)); }));
}

void JsonTreeModel::setDocument(ParsedJson document)
{
    ++m_generation;
    if (!document.error.isEmpty())
        logError(fileViewer) << "JSON parse error: " << document.error;
    std::vector<Row> rows;
    if (document.root)
        appendVisible(document.root.get(), 0, rows);
    beginResetModel(); // a new document: nothing of the old rows carries over
    m_root = std::move(document.root);
    m_rows = std::move(rows);
    m_parseError = document.error;
    m_ready = true;
    endResetModel();
    emit parsed();
}

void JsonTreeModel::appendVisible(JsonTreeNode* node, int depth, std::vector<Row>& out) const
{
    out.push_back({node, depth});
    if (!node->expanded)
        return;
    for (auto& child : node->children)
        appendVisible(child.get(), depth + 1, out);
}

void JsonTreeModel::unfoldAll(JsonTreeNode* node)
{
    node->expanded = true;
    for (auto& child : node->children)
        unfoldAll(child.get());
}

void JsonTreeModel::toggleExpanded(int row)
{
    if (row < 0 || row >= int(m_rows.size()))
        return;
    JsonTreeNode* node = m_rows[size_t(row)].node;
    if (node->kind != JsonTreeNode::Kind::object && node->kind != JsonTreeNode::Kind::array)
        return;
    const int depth = m_rows[size_t(row)].depth;
    const QModelIndex at = index(row);
    if (node->expanded) {
        size_t end = size_t(row) + 1;
        while (end < m_rows.size() && m_rows[end].depth > depth)
            ++end;
        node->expanded = false;
        if (end > size_t(row) + 1) {
            beginRemoveRows({}, row + 1, int(end) - 1);
            m_rows.erase(m_rows.begin() + row + 1, m_rows.begin() + qsizetype(end));
            endRemoveRows();
        }
    } else {
        unfoldAll(node);
        std::vector<Row> inserted;
        for (auto& child : node->children)
            appendVisible(child.get(), depth + 1, inserted);
        if (!inserted.empty()) {
            beginInsertRows({}, row + 1, row + int(inserted.size()));
            m_rows.insert(m_rows.begin() + row + 1, inserted.begin(), inserted.end());
            endInsertRows();
        }
    }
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
    const Row& row = m_rows[size_t(index.row())];
    const JsonTreeNode& node = *row.node;
    switch (role) {
    case KeyRole: return node.key;
    case HasKeyRole: return node.hasKey;
    case ValueTextRole: return jsonValueText(node);
    case KindRole: return int(node.kind);
    case DepthRole: return row.depth;
    case ExpandableRole: return node.kind == JsonTreeNode::Kind::object || node.kind == JsonTreeNode::Kind::array;
    case ExpandedRole: return node.expanded;
    default: return {};
    }
}

QHash<int, QByteArray> JsonTreeModel::roleNames() const
{
    return {{KeyRole, "key"}, {HasKeyRole, "hasKey"}, {ValueTextRole, "valueText"}, {KindRole, "kind"},
            {DepthRole, "depth"}, {ExpandableRole, "expandable"}, {ExpandedRole, "expanded"}};
}

} // namespace velmo
