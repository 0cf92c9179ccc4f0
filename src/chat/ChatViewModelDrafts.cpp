// Each thread keeps its own input (text, clips, transcript, attachments) and
// error: a switch of thread, agent or workspace puts them away with the thread
// left and brings back the shown thread's.
#include "chat/ChatEnvironment.h"
#include "chat/ChatSessions.h"
#include "chat/ChatViewModel.h"

#include "agents/sessions/thread/RoutineExecution.h"

namespace velmo {

bool ChatViewModel::Draft::holdsInput() const
{
    return !text.trimmed().isEmpty() || !clips.isEmpty() || transcript || !attachments.isEmpty();
}

bool ChatViewModel::showsThread(const RoutineExecution* thread) const
{
    // Before any thread is observed the input is the one the turn was sent from.
    return !m_showsNoThread && (!m_observedExecutionId || *m_observedExecutionId == thread->id());
}

ChatViewModel::Draft ChatViewModel::liveDraft(bool withAttachments) const
{
    Draft draft{m_inputText, m_pastedTextClips, m_audioTranscription, {}, m_error};
    if (withAttachments)
        draft.attachments = m_env->pendingAttachments();
    return draft;
}

// Attachments are held per workspace as well: within one workspace they are
// swapped with the thread; a workspace shown anew already holds its own (those
// of the thread it showed last, see takeBackHeldAttachments), and only those of
// a turn that failed meanwhile are added.
void ChatViewModel::showDraft(const Draft& draft, bool sameOwner)
{
    setInputText(draft.text);
    if (m_pastedTextClips != draft.clips) {
        m_pastedTextClips = draft.clips;
        emit pastedTextClipsChanged();
    }
    setAudioTranscription(draft.transcript);
    setError(draft.error);
    const QStringList held = m_env->pendingAttachments();
    if (sameOwner && held == draft.attachments)
        return;
    if (sameOwner)
        m_env->clearPendingAttachments();
    for (const QString& path : draft.attachments) {
        if (sameOwner || !held.contains(path))
            m_env->addPendingAttachment(path);
    }
}

void ChatViewModel::carryDraftTo(RoutineExecution* thread)
{
    const void* owner = sessions() ? sessions()->owner() : nullptr;
    const bool sameOwner = m_observedOwner && owner == m_observedOwner;
    if (m_observedExecutionId && !m_showsNoThread)
        keepDraft(*m_observedExecutionId, liveDraft(sameOwner));
    m_showsNoThread = false;
    m_observedOwner = owner;
    // What was typed before any thread showed belongs to the first one shown.
    if (m_observedExecutionId) {
        if (!sameOwner)
            takeBackHeldAttachments(owner, thread->id());
        showDraft(m_drafts.take(thread->id()), sameOwner);
    }
    m_attachmentsHolder.insert(owner, thread->id());
}

// A workspace shown anew holds the attachments of the thread it showed last.
// When it shows another one now (chosen there by the phone, a dispatch or a
// routine, or the one before ended) they go to their own thread's draft, or
// with it when it ended.
void ChatViewModel::takeBackHeldAttachments(const void* owner, const QUuid& shown)
{
    const auto holder = m_attachmentsHolder.constFind(owner);
    const QStringList held = m_env->pendingAttachments();
    if (holder == m_attachmentsHolder.cend() || *holder == shown || held.isEmpty())
        return;
    if (m_liveThreads.contains(*holder)) {
        Draft& draft = m_drafts[*holder];
        for (const QString& path : held) {
            if (!draft.attachments.contains(path))
                draft.attachments.append(path);
        }
    }
    m_env->clearPendingAttachments();
}

// A thread that ends (archived, deleted, its agent gone) comes back, if ever,
// as a new thread: its draft, clips and all, goes now.
void ChatViewModel::keepDraftsOf(RoutineExecution* thread)
{
    const QUuid id = thread->id();
    if (m_liveThreads.contains(id))
        return;
    m_liveThreads.insert(id);
    QObject::connect(thread, &QObject::destroyed, this, [this, id] {
        m_liveThreads.remove(id);
        m_drafts.remove(id);
        // Shown as it ends (its workspace torn down for another folder), its
        // chips are the ones its workspace holds.
        if (!m_showsNoThread && m_observedExecutionId == id)
            m_env->clearPendingAttachments();
    });
}

// No thread shows (a workspace without agents): the one shown last keeps its
// input and error, and the chat shows neither.
void ChatViewModel::putDraftAway()
{
    if (!m_observedExecutionId || m_showsNoThread)
        return;
    keepDraft(*m_observedExecutionId, liveDraft(false));
    showDraft({}, false);
    m_showsNoThread = true;
    m_observedOwner = nullptr;
}

// The input is the shown thread's: a thread made active since the chat last
// looked (keys in one burst, the phone, a workspace switch) shows before the
// input is read, and what was typed stays with its own thread.
void ChatViewModel::showActiveThread()
{
    const RoutineExecution* thread = activeThread();
    if (!thread || m_showsNoThread || m_observedExecutionId != thread->id())
        syncWithActiveExecution();
}

void ChatViewModel::keepDraft(const QUuid& thread, const Draft& draft)
{
    if (m_liveThreads.contains(thread) && (draft.holdsInput() || draft.error))
        m_drafts.insert(thread, draft);
    else
        m_drafts.remove(thread);
}

} // namespace velmo
