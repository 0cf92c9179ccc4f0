#pragma once
// Keeps the app's debug and info lines out of a journey's output while it
// runs and prints them after a failure. A journey's app logs hundreds of
// lines; a report that shows only the head of a failed test's output would
// otherwise cut off the failure itself. Warnings and worse go through at once.
#include <QStringList>
#include <QtGlobal>

namespace velmo::journey {

class JourneyLog {
public:
    JourneyLog();
    ~JourneyLog();
    JourneyLog(const JourneyLog&) = delete;
    JourneyLog& operator=(const JourneyLog&) = delete;

    // The lines kept back so far, each with its time since the journey began.
    QStringList keptLines() const;
    // Writes the kept lines to the standard output under a heading.
    void print() const;
};

} // namespace velmo::journey
