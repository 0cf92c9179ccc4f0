#pragma once
// The rows of the input's two popovers for the shared popover list: the slash
// commands offered for the typed text (a heading wherever the category
// changes, a "routine" tag on routine commands) and the past threads of the
// resume picker (title, agent tag and age, message count).
#include "core/KeyedRows.h"
#include "chat/SlashCommand.h"
#include "persistence/PersistedSession.h"

#include <QDateTime>
#include <memory>

namespace velmo {

struct PopoverRow {
    QString key;
    QString title;
    QString subtitle;
    QString section;
    QString badge;
    QString tag; // a capsule before the subtitle: a past thread's agent
    friend bool operator==(const PopoverRow&, const PopoverRow&) = default;
};

class PopoverRowModel : public KeyedRows<PopoverRow> {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role { TitleRole = Qt::UserRole + 1, SubtitleRole, SectionRole, BadgeRole, KeyRole, TagRole };
    using KeyedRows::KeyedRows;

    int count() const { return int(m_rows.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    void setRows(const QList<PopoverRow>& rows);

    static QList<PopoverRow> slashRows(const QList<SlashCommand>& commands);
    static QList<PopoverRow> resumeRows(const QList<std::shared_ptr<PersistedSession>>& sessions, const QDateTime& now);
    // The title a past thread shows: its title, else its topic, else "Untitled Thread".
    static QString threadTitle(const PersistedSession& session);
    // The agent part of an agent id: what follows the last "/".
    static QString agentSlug(const QString& agentId);

signals:
    void countChanged();
};

} // namespace velmo
