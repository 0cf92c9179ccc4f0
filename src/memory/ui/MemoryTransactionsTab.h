#pragma once
// The Transactions tab: the newest 1,000 write transactions that pass the
// filters, searched over the whole log so an entity id finds everything its
// audit trail shows; a footer says when the list is capped. The list reads
// only the columns its rows show; the detail, payload included, is read by
// id for the selected transaction alone, with no cap.
#include "memory/store/MemoryRecords.h"
#include "memory/ui/MemoryLatestRead.h"
#include "memory/ui/MemoryListedRows.h"
#include "ui/controls/RecordRowModel.h"

#include "memory/ui/MemoryTabActivity.h"

#include <QObject>

namespace velmo {

class MemoryInspectorViewModel;
class MemoryService;
class MemoryTimeTexts;
class MemoryTransactionListing;

// The display text of stored JSON: pretty JSON, top-level fragments included;
// the bytes as text when they are not JSON; none when they are not UTF-8.
std::optional<QString> prettyJSON(const QByteArray& bytes);
// "· 1 entity", "· 3 entities"; empty for zero. Likewise for relations.
QString affectedEntitiesText(qsizetype count);
QString affectedRelationsText(qsizetype count);

class MemoryTransactionDetail : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by a tab")
    Q_PROPERTY(bool found READ found NOTIFY changed)
    Q_PROPERTY(QString transactionId READ transactionId NOTIFY changed)
    Q_PROPERTY(QString operation READ operation NOTIFY changed)
    Q_PROPERTY(bool accepted READ accepted NOTIFY changed)
    Q_PROPERTY(QStringList affectedEntityIds READ affectedEntityIds NOTIFY changed)
    Q_PROPERTY(QStringList affectedRelationIds READ affectedRelationIds NOTIFY changed)
    Q_PROPERTY(QString validationErrorsText READ validationErrorsText NOTIFY changed)
    Q_PROPERTY(QString payloadText READ payloadText NOTIFY changed)
    Q_PROPERTY(velmo::RecordRowModel* outcome READ outcome CONSTANT)

public:
    explicit MemoryTransactionDetail(QObject* parent = nullptr);

    // What the pane shows of one transaction, made off the GUI thread.
    struct Content {
        std::optional<MemoryWriteTransaction> txn;
        QString errorsText;
        QString payloadText;
        QList<RecordRow> outcome;
    };
    // Reads what the transaction `id` shows: nothing (the hint) when there is none.
    static Content read(const MemoryService& service, const QString& id);
    void show(Content content);

    bool found() const { return m_txn.has_value(); }
    QString transactionId() const { return m_txn ? m_txn->id : QString(); }
    QString operation() const { return m_txn ? m_txn->operation : QString(); }
    bool accepted() const { return m_txn && m_txn->isAccepted(); }
    QStringList affectedEntityIds() const { return m_txn ? m_txn->affectedEntityIds : QStringList(); }
    QStringList affectedRelationIds() const { return m_txn ? m_txn->affectedRelationIds : QStringList(); }
    // Empty: the section is left out.
    QString validationErrorsText() const { return m_errorsText; }
    QString payloadText() const { return m_payloadText; }
    RecordRowModel* outcome() const { return m_outcome; }

signals:
    void changed();

private:
    std::optional<MemoryWriteTransaction> m_txn;
    QString m_errorsText;
    QString m_payloadText;
    RecordRowModel* m_outcome;
};

class MemoryTransactionsTab : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the panel")
    Q_PROPERTY(velmo::RecordRowModel* transactions READ transactions CONSTANT)
    Q_PROPERTY(velmo::MemoryTransactionDetail* detail READ detail CONSTANT)
    Q_PROPERTY(QString footerText READ footerText NOTIFY footerTextChanged)

public:
    static constexpr int kListCap = 1000;

    MemoryTransactionsTab(MemoryInspectorViewModel* viewModel, QObject* parent = nullptr);

    void setService(MemoryService* service, std::shared_ptr<MemoryStoreReader> reader);
    // A read was asked for and its rows are not shown yet.
    bool busy() const { return m_read.busy() || m_detailRead.busy(); }
    RecordRowModel* transactions() const { return m_transactions; }
    MemoryTransactionDetail* detail() const { return m_detail; }
    // "Showing the newest 1,000 of N" while the list is capped, else empty.
    QString footerText() const { return m_footerText; }
    void reload();
    // A hidden tab reads nothing until it is shown again.
    void setActive(bool active)
    {
        if (m_activity.setActive(active))
            reload();
    }

    static bool matchesTransactionFilters(const MemoryTransactionListing& txn, bool onlyRejected,
                                          const QString& loweredSearch);

signals:
    void footerTextChanged();

private:
    // A transaction is written once and never changed: a listed row is built
    // again only when its time text would read otherwise (another locale or
    // local zone).
    struct KnownRow {
        QByteArray timeConventions;
    };
    using Listed = MemoryListedRows<KnownRow>;
    // What the filters and the selection ask for, copied for the worker.
    struct Query {
        bool onlyRejected = false;
        QString loweredSearch;
        std::optional<QString> detailId; // the selected transaction, when its detail is not shown yet
    };
    struct Loaded {
        Listed::State listed;
        QString footer;
        std::optional<MemoryTransactionDetail::Content> detail;
    };
    // The read, filter and row building, on the worker.
    static Loaded load(const MemoryService& service, const Query& query, const Listed::State& last);
    static RecordRow rowOf(const MemoryTransactionListing& txn, MemoryTimeTexts& times);
    void publish(Loaded loaded);
    void loadDetail();
    // The selected transaction's detail is shown (it never changes once written).
    bool showsSelectedDetail() const;

    MemoryTabActivity m_activity;
    MemoryInspectorViewModel* m_viewModel;
    std::shared_ptr<MemoryStoreReader> m_reader;
    MemoryLatestRead m_read{this};
    MemoryLatestRead m_detailRead{this};
    RecordRowModel* m_transactions;
    MemoryTransactionDetail* m_detail;
    QString m_footerText;
    Listed::State m_listed;
};

} // namespace velmo
