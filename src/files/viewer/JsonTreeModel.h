#pragma once
// The JSON preview as a flat list of the rows that are visible: one row per
// value, indented by depth. Every container starts unfolded; folding removes
// the rows below it and unfolding inserts them again, all unfolded. The text
// is parsed on a worker; top-level scalars are accepted.
#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <vector>

namespace velmo {

struct JsonTreeNode {
    enum class Kind { string, number, boolean, object, array, null };
    Kind kind = Kind::null;
    QString key;      // member name, "[i]" for an element; empty for the root
    bool hasKey = false;
    QString value;    // string: the text; number: its digits; bool: "true"/"false"
    qint64 count = 0; // object and array
    std::vector<std::unique_ptr<JsonTreeNode>> children;
    bool expanded = true;
};

struct ParsedJson {
    std::unique_ptr<JsonTreeNode> root;
    QString error; // set when the text is not JSON
};

// Strict JSON with a top-level fragment allowed; object members sorted by key
// code points after NFC normalisation.
ParsedJson parseJsonTree(const QString& text);
// "{ 3 keys }", "[ 1 item ]", "\"text\"", "42", "true", "null".
QString jsonValueText(const JsonTreeNode& node);

class JsonTreeModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString content READ content WRITE setContent NOTIFY contentChanged)
    Q_PROPERTY(QString parseError READ parseError NOTIFY parsed)
    Q_PROPERTY(bool ready READ ready NOTIFY parsed)
public:
    enum Role { KeyRole = Qt::UserRole + 1, HasKeyRole, ValueTextRole, KindRole, DepthRole, ExpandableRole, ExpandedRole };
    enum Kind { String, Number, Boolean, Object, Array, Null };
    Q_ENUM(Kind)

    explicit JsonTreeModel(QObject* parent = nullptr);
    ~JsonTreeModel() override;

    const QString& content() const { return m_content; }
    // Parses on a worker; `parsed` fires when the rows are in.
    void setContent(const QString& content);
    // The same, on the calling thread (tests, small documents).
    void setDocument(ParsedJson document);
    const QString& parseError() const { return m_parseError; }
    bool ready() const { return m_ready; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void toggleExpanded(int row);

signals:
    void contentChanged();
    void parsed();

private:
    struct Row {
        JsonTreeNode* node;
        int depth;
    };
    void appendVisible(JsonTreeNode* node, int depth, std::vector<Row>& out) const;
    static void unfoldAll(JsonTreeNode* node);

    QString m_content;
    QString m_parseError;
    bool m_ready = false;
    quint64 m_generation = 0;
    std::unique_ptr<JsonTreeNode> m_root;
    std::vector<Row> m_rows;
};

} // namespace velmo
