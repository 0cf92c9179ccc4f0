#pragma once
// A whole thread as Markdown, for the clipboard.
#include "agents/sessions/thread/RoutineExecution.h"

#include <QLocale>
#include <QString>

namespace velmo {

// "# Thread: <title>", the agent and its department, the start time in the
// locale's short date and time, a rule, then every message as a bold
// **USER** or **AGENT** label and its text.
QString threadTranscript(const RoutineExecution& thread, const QLocale& locale = QLocale());

// Puts the transcript on the clipboard as plain text and logs how many messages it held.
void exportThread(const RoutineExecution& thread);

} // namespace velmo
