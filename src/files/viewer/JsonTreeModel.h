#pragma once
// The JSON preview as a flat list of the rows that are visible: one row per
// value, indented by depth. Every container starts unfolded; folding removes
// the rows below it and unfolding inserts them again, all unfolded. The text
// is parsed on a worker; top-level scalars are accepted. The values arrive in
// document order in growing batches, so the first rows show while the rest of
// a large document is still being laid out.
#include <QAbstractListModel>
#include <QFutureWatcher>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <vector>

namespace velmo {

// One value of the document, in document order (parents before children).
struct JsonEntry {
    enum class Kind : quint8 { string, number, boolean, object, array, null };
    QString key;      // member name, "[i]" for an element; empty for the root
    QString value;    // string: the text; number: its digits; bool: "true"/"false"
    qint64 count = 0; // object and array
    int depth = 0;
    Kind kind = Kind::null;
    bool hasKey = false;
    bool expanded = true;

    bool isContainer() const { return kind == Kind::object || kind == Kind::array; }
};

struct ParsedJson {
    std::vector<JsonEntry> entries; // document order; empty on an error
    QString error;                  // set when the text is not JSON
};

// Strict JSON with a top-level fragment allowed; object members sorted by key
// code points after NFC normalisation.
ParsedJson parseJsonTree(const QString& text);
// "{ 3 keys }", "[ 1 item ]", "\"text\"", "42", "true", "null".
QString jsonValueText(const JsonEntry& entry);

// A run of values handed from the worker to the model.
struct JsonBatch;

class JsonTreeModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString content READ content WRITE setContent NOTIFY contentChanged)
    Q_PROPERTY(QString parseError READ parseError NOTIFY parsed)
    Q_PROPERTY(bool ready READ ready NOTIFY parsed)
    Q_PROPERTY(bool complete READ complete NOTIFY completed)
public:
    enum Role { KeyRole = Qt::UserRole + 1, HasKeyRole, ValueTextRole, KindRole, DepthRole, ExpandableRole, ExpandedRole };
    enum Kind { String, Number, Boolean, Object, Array, Null };
    Q_ENUM(Kind)

    // Values in the first batch; later batches grow up to the largest.
    static constexpr size_t firstBatch = 512;
    static constexpr size_t largestBatch = 65'536;

    explicit JsonTreeModel(QObject* parent = nullptr);
    ~JsonTreeModel() override;

    const QString& content() const { return m_content; }
    // Parses on a worker; `parsed` fires with the first rows (or the error),
    // `completed` once the last value is in.
    void setContent(const QString& content);
    // The whole document at once, on the calling thread (tests, small documents).
    void setDocument(ParsedJson document);
    const QString& parseError() const { return m_parseError; }
    bool ready() const { return m_ready; }
    bool complete() const { return m_complete; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE void toggleExpanded(int row);

signals:
    void contentChanged();
    void parsed();
    void completed();

private:
    using Watcher = QFutureWatcher<std::shared_ptr<JsonBatch>>;

    void stopWorker();
    void reset(const QString& error);
    // Appends values in document order; rows for those whose folders are all open.
    void append(std::vector<JsonEntry>&& entries);
    void receive(int begin, int end);
    void finish();
    // Which folders along the last value's ancestry are open (visible and unfolded).
    void recomputeOpenPath();

    QString m_content;
    QString m_parseError;
    bool m_ready = false;
    bool m_complete = false;
    bool m_awaitingFirst = false;
    Watcher* m_watcher = nullptr;
    std::vector<JsonEntry> m_entries;
    std::vector<int> m_rows;        // entry index of each visible row
    std::vector<int> m_lastAtDepth; // the last value's ancestors, by depth
    std::vector<bool> m_openAtDepth;
};

} // namespace velmo
