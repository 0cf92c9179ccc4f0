#pragma once
// Warnings that repeat, said once with a count: the first line of a kind is
// written at once; the others of its kind in the next period are only counted,
// and when it ends one line says how many there were. What a peer can make
// the log write is so bounded by the number of kinds, whatever it sends.
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

namespace velmo {

class FoldedLog : public QObject {
    Q_OBJECT
public:
    static constexpr int kPeriodMs = 10000;

    explicit FoldedLog(QObject* parent = nullptr);
    ~FoldedLog() override;

    void setPeriodMs(int ms) { m_timer.setInterval(ms); }
    // Writes the warning, or counts it when one of its kind was written this
    // period; true when written.
    bool warn(const QString& kind, const QString& line);
    // Writes the counts so far and starts a new period.
    void flush();

signals:
    // `repeats` more warnings of the kind came in the period that ended.
    void folded(const QString& kind, int repeats);

private:
    struct Fold {
        QString line;
        int repeats = 0;
    };
    QHash<QString, Fold> m_folds;
    QTimer m_timer;
};

} // namespace velmo
