#include "memory/ui/MemoryTransactionsTab.h"

#include "memory/store/MemoryService.h"
#include "memory/store/MemoryTransactionListing.h"
#include "memory/ui/MemoryDateText.h"
#include "memory/ui/MemoryInspectorViewModel.h"
#include "memory/ui/MemoryTimeTexts.h"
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

MemoryTransactionDetail::Content MemoryTransactionDetail::read(const MemoryService& service, const QString& id)
{
    Content content;
    content.txn = service.transactionById(id);
    if (!content.txn)
        return content;
    const MemoryWriteTransaction& txn = *content.txn;
    content.outcome = {keyValue(QStringLiteral("status"), txn.validationOutcome, false),
                       keyValue(QStringLiteral("agent"), txn.agentId, true),
                       keyValue(QStringLiteral("execution"),
                                txn.executionId.isEmpty() ? QStringLiteral("<none>") : txn.executionId, true),
                       keyValue(QStringLiteral("time"), shortDateTimeText(txn.timestamp), false)};
    if (txn.note)
        content.outcome.append(keyValue(QStringLiteral("note"), *txn.note, false));
    if (txn.validationErrorsJSON)
        content.errorsText = prettyJSON(*txn.validationErrorsJSON).value_or(QString());
    // An empty payload is shown as "<empty>" like one that gives no text.
    const auto payload = prettyJSON(txn.inputPayloadJSON);
    content.payloadText = payload && !payload->isEmpty() ? *payload : QStringLiteral("<empty>");
    return content;
}

void MemoryTransactionDetail::show(Content content)
{
    m_txn = std::move(content.txn);
    m_errorsText = std::move(content.errorsText);
    m_payloadText = std::move(content.payloadText);
    m_outcome->setRows(std::move(content.outcome));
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
    m_listed = {};
    m_detail->show({}); // read again from the new store
    reload();
}

bool MemoryTransactionsTab::matchesTransactionFilters(const MemoryTransactionListing& txn, bool onlyRejected,
                                                      const QString& loweredSearch)
{
    if (onlyRejected && txn.isAccepted())
        return false;
    if (loweredSearch.isEmpty())
        return true;
    const QString text = txn.operation() + QLatin1Char(' ') + txn.agentId() + QLatin1Char(' ') + txn.id()
        + QLatin1Char(' ') + txn.affectedEntityIds().join(QLatin1Char(' '));
    return text.toLower().contains(loweredSearch);
}

bool MemoryTransactionsTab::showsSelectedDetail() const
{
    const auto id = m_viewModel->selectedTransactionId();
    return id && m_detail->found() && m_detail->transactionId() == *id;
}

void MemoryTransactionsTab::reload()
{
    if (!m_activity.shouldRead())
        return;
    if (!m_reader) {
        m_read.forget();
        m_detailRead.forget();
        publish({{}, {}, MemoryTransactionDetail::Content()});
        return;
    }
    Query query{m_viewModel->transactionOnlyRejected(), m_viewModel->transactionSearch().toLower(), std::nullopt};
    if (!showsSelectedDetail()) {
        query.detailId = m_viewModel->selectedTransactionId();
        m_detailRead.forget(); // the list's read brings the detail too
    }
    m_read.run(
        *m_reader,
        [query = std::move(query), last = m_listed](const MemoryService& service) { return load(service, query, last); },
        [this](Loaded loaded) { publish(std::move(loaded)); });
}

MemoryTransactionsTab::Loaded MemoryTransactionsTab::load(const MemoryService& service, const Query& query,
                                                          const Listed::State& last)
{
    // Unfiltered, the list reads only the newest rows it shows and counts the
    // rest; a filter runs over the whole log, as it may match anywhere in it.
    const bool filtered = query.onlyRejected || !query.loweredSearch.isEmpty();
    Listed listed(last);
    MemoryTimeTexts times;
    qint64 matching = 0;
    service.graphStore().visitTransactionListings(
        filtered ? std::nullopt : std::optional<int>(kListCap), [&](const MemoryTransactionListing& txn) {
            if (!matchesTransactionFilters(txn, query.onlyRejected, query.loweredSearch) || ++matching > kListCap)
                return;
            const bool unchanged = listed.relist(txn.rawId(), [&](const KnownRow& known) {
                return known.timeConventions == times.conventions();
            });
            if (!unchanged)
                listed.list(txn.rawIdBytes(), {times.conventions()}, rowOf(txn, times));
        });
    Loaded loaded;
    loaded.listed = listed.result();
    if (!filtered)
        matching = std::max(matching, service.transactionCount());
    if (matching > kListCap)
        loaded.footer = QStringLiteral("Showing the newest 1,000 of %1").arg(matching);
    if (query.detailId)
        loaded.detail = MemoryTransactionDetail::read(service, *query.detailId);
    return loaded;
}

RecordRow MemoryTransactionsTab::rowOf(const MemoryTransactionListing& txn, MemoryTimeTexts& times)
{
    return {txn.id(),
            {txn.operation(), txn.validationOutcome(), txn.isAccepted(), times.text(txn.timestamp()), txn.agentId(),
             affectedEntitiesText(txn.affectedEntityCount()), affectedRelationsText(txn.affectedRelationCount())}};
}

void MemoryTransactionsTab::publish(Loaded loaded)
{
    m_listed = std::move(loaded.listed);
    m_transactions->setRows(m_listed.rows);
    if (loaded.footer != m_footerText) {
        m_footerText = loaded.footer;
        emit footerTextChanged();
    }
    if (loaded.detail)
        m_detail->show(std::move(*loaded.detail));
}

void MemoryTransactionsTab::loadDetail()
{
    const auto id = m_viewModel->selectedTransactionId();
    if (!m_reader || !id) {
        m_detailRead.forget();
        m_detail->show({});
        return;
    }
    m_detailRead.run(
        *m_reader, [id = *id](const MemoryService& service) { return MemoryTransactionDetail::read(service, id); },
        [this](MemoryTransactionDetail::Content content) { m_detail->show(std::move(content)); });
}

} // namespace velmo
