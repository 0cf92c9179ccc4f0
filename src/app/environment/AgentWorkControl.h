#pragma once
// What the soft reset and dictation need of an agent session manager beyond
// its workspace-facing interface; the session manager implements both.
#include <QObject>

namespace velmo {

class RoutineExecution;

class AgentWorkControl {
public:
    virtual ~AgentWorkControl() = default;
    // Ends every thread's agent process, manual and background.
    virtual void stopAllAIProcesses() = 0;
    // Cancels queued boots and zeroes the process slots.
    virtual void resetProcessGate() = 0;
    // The thread the chat shows, if any.
    virtual RoutineExecution* activeExecution() const = 0;
};

} // namespace velmo
