#include "memory/ui/MemoryTransactionsTab.h"

#include "memory/store/MemoryService.h"
#include "memory/ui/MemoryEntityText.h"
#include "memory/ui/MemoryInspectorViewModel.h"
#include "memory/ui/MemoryValueText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringDecoder>

namespace velmo {
namespace {

RecordRow keyValue(const QString& key, const QString& value, bool monospaced)
{
    return {key, {key, value, monospaced}};
}

std::optional<QString> strictUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

} // namespace

std::optional<QString> prettyJSON(const QByteArray& bytes)
{
    // Qt's reader takes no bare top-level values: read the bytes as the one
    // element of a list instead.
    QJsonParseError error{};
    const auto document = QJsonDocument::fromJson(QByteArrayLiteral("[") + bytes + QByteArrayLiteral("]"), &error);
    if (error.error == QJsonParseError::NoError && document.isArray() && document.array().size() == 1) {
        if (auto text = prettyMemoryJson(AnyCodable::fromJsonValue(document.array().first())))
            return text;
    }
    return strictUtf8(bytes);
}

QString affectedEntitiesText(qsizetype count)
{
    if (count == 0)
        return {};
    return QStringLiteral("· %1 entit%2").arg(count).arg(count == 1 ? QStringLiteral("y") : QStringLiteral("ies"));
}

QString affectedRelationsText(qsizetype count)
{
    if (count == 0)
        return {};
    return QStringLiteral("· %1 relation%2").arg(count).arg(count == 1 ? QString() : QStringLiteral("s"));
}

MemoryTransactionDetail::MemoryTransactionDetail(QObject* parent)
    : QObject(parent)
    , m_outcome(new RecordRowModel({QStringLiteral("name"), QStringLiteral("value"), QStringLiteral("monospaced")}, this))
{
}

void MemoryTransactionDetail::load(const std::optional<MemoryWriteTransaction>& txn)
{
    m_txn = txn;
    m_errorsText.clear();
    m_payloadText.clear();
    QList<RecordRow> rows;
    if (txn) {
        rows = {keyValue(QStringLiteral("status"), txn->validationOutcome, false),
                keyValue(QStringLiteral("agent"), txn->agentId, true),
                keyValue(QStringLiteral("execution"),
                         txn->executionId.isEmpty() ? QStringLiteral("<none>") : txn->executionId, true),
                keyValue(QStringLiteral("time"), shortDateTimeText(txn->timestamp), false)};
        if (txn->note)
            rows.append(keyValue(QStringLiteral("note"), *txn->note, false));
        if (txn->validationErrorsJSON)
            m_errorsText = prettyJSON(*txn->validationErrorsJSON).value_or(QString());
        // An empty payload is shown as "<empty>" like one that gives no text.
        const auto payload = prettyJSON(txn->inputPayloadJSON);
        m_payloadText = payload && !payload->isEmpty() ? *payload : QStringLiteral("<empty>");
    }
    m_outcome->setRows(rows);
    emit changed();
}

MemoryTransactionsTab::MemoryTransactionsTab(MemoryInspectorViewModel* viewModel, QObject* parent)
    : QObject(parent)
    , m_viewModel(viewModel)
    , m_transactions(new RecordRowModel({QStringLiteral("operation"), QStringLiteral("outcome"), QStringLiteral("accepted"),
                                         QStringLiteral("timeText"), QStringLiteral("agentId"),
                                         QStringLiteral("entitiesText"), QStringLiteral("relationsText")},
                                        this))
    , m_detail(new MemoryTransactionDetail(this))
{
    using VM = MemoryInspectorViewModel;
    for (auto signal : {&VM::transactionSearchChanged, &VM::transactionOnlyRejectedChanged, &VM::refreshTokenChanged})
        connect(viewModel, signal, this, &MemoryTransactionsTab::reload);
    connect(viewModel, &VM::selectedTransactionIdChanged, this, &MemoryTransactionsTab::loadDetail);
}

void MemoryTransactionsTab::setService(MemoryService* service, std::shared_ptr<MemoryStoreReader> reader)
{
    m_reader = service ? std::move(reader) : nullptr;
    m_read.forget();
    m_detailRead.forget();
    reload();
}

bool MemoryTransactionsTab::matchesTransactionFilters(const MemoryWriteTransaction& txn, bool onlyRejected,
                                                      const QString& loweredSearch)
{
    if (onlyRejected && txn.validationOutcome == QLatin1String("ok"))
        return false;
    if (loweredSearch.isEmpty())
        return true;
    const QString text = txn.operation + QLatin1Char(' ') + txn.agentId + QLatin1Char(' ') + txn.id + QLatin1Char(' ')
        + txn.affectedEntityIds.join(QLatin1Char(' '));
    return text.toLower().contains(loweredSearch);
}

void MemoryTransactionsTab::reload()
{
    if (!m_activity.shouldRead())
        return;
    m_detailRead.forget(); // the list's read brings the detail too
    if (!m_reader) {
        m_read.forget();
        publish({});
        return;
    }
    const Query query{m_viewModel->transactionOnlyRejected(), m_viewModel->transactionSearch().toLower(),
                      m_viewModel->selectedTransactionId()};
    m_read.run(
        *m_reader, [query](const MemoryService& service) { return load(service, query); },
        [this](Loaded loaded) { publish(std::move(loaded)); });
}

MemoryTransactionsTab::Loaded MemoryTransactionsTab::load(const MemoryService& service, const Query& query)
{
    // Unfiltered, the list reads only the newest rows it shows and counts the
    // rest; a filter runs over the whole log, as it may match anywhere in it.
    const bool filtered = query.onlyRejected || !query.loweredSearch.isEmpty();
    const auto read = service.fetchTransactions(filtered ? std::nullopt : std::optional<int>(kListCap));
    Loaded loaded;
    qint64 matching = 0;
    for (const auto& txn : read) {
        if (!matchesTransactionFilters(txn, query.onlyRejected, query.loweredSearch))
            continue;
        if (++matching > kListCap)
            continue;
        loaded.rows.append({txn.id,
                            {txn.operation, txn.validationOutcome, txn.isAccepted(),
                             abbreviatedDateTimeText(txn.timestamp), txn.agentId,
                             affectedEntitiesText(txn.affectedEntityIds.size()),
                             affectedRelationsText(txn.affectedRelationIds.size())}});
    }
    if (!filtered)
        matching = std::max(matching, service.transactionCount());
    if (matching > kListCap)
        loaded.footer = QStringLiteral("Showing the newest 1,000 of %1").arg(matching);
    if (query.selectedId)
        loaded.selected = service.transactionById(*query.selectedId);
    return loaded;
}

void MemoryTransactionsTab::publish(Loaded loaded)
{
    m_transactions->setRows(std::move(loaded.rows));
    if (loaded.footer != m_footerText) {
        m_footerText = loaded.footer;
        emit footerTextChanged();
    }
    m_detail->load(loaded.selected);
}

void MemoryTransactionsTab::loadDetail()
{
    const auto id = m_viewModel->selectedTransactionId();
    if (!m_reader || !id) {
        m_detailRead.forget();
        m_detail->load(std::nullopt);
        return;
    }
    m_detailRead.run(
        *m_reader, [id = *id](const MemoryService& service) { return service.transactionById(id); },
        [this](std::optional<MemoryWriteTransaction> txn) { m_detail->load(txn); });
}

} // namespace velmo
