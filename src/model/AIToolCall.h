#pragma once
// One tool call an agent starts, with the decoded fields of its input by which
// the application recognises questions, dispatch tools, meetings and ingestion.
#include <QList>
#include <QString>
#include <optional>

namespace velmo {

struct AIQuestionOption {
    QString id;
    QString label;
    QString description;
    friend bool operator==(const AIQuestionOption&, const AIQuestionOption&) = default;
};

struct AIQuestion {
    QString id;
    QString question;
    QString header;
    QList<AIQuestionOption> options;
    bool multiSelect = false;
    friend bool operator==(const AIQuestion&, const AIQuestion&) = default;
};

// One target of a multi-agent dispatch, or one branch of a parallel chain step.
struct RedirectTarget {
    QString target;
    QString context;
    friend bool operator==(const RedirectTarget&, const RedirectTarget&) = default;
};

// A sequential step names one target; a parallel step lists its branches.
struct ChainStep {
    std::optional<QString> target;
    std::optional<QString> context;
    std::optional<QList<RedirectTarget>> parallel;
    friend bool operator==(const ChainStep&, const ChainStep&) = default;
};

struct AIToolInput {
    std::optional<QString> command;
    std::optional<QString> filePath;
    std::optional<QString> pattern;
    std::optional<QString> description;
    std::optional<QList<AIQuestion>> questions;
    std::optional<QString> redirectTarget;
    std::optional<QString> redirectContext;
    std::optional<QString> redirectReason;
    std::optional<QString> redirectThread;
    std::optional<bool> redirectFireAndForget;
    std::optional<QList<RedirectTarget>> multiRedirectTargets;
    std::optional<QString> multiRedirectReason;
    std::optional<QString> multiRedirectThread;
    std::optional<bool> multiRedirectFireAndForget;
    std::optional<QList<ChainStep>> chainSteps;
    std::optional<bool> chainPassOutput;
    std::optional<QString> chainReason;
    std::optional<QString> meetingTopic;
    std::optional<QString> ingestHandle;
    std::optional<bool> ingestRefresh;

    // The one-line text of the call for status lines and tool-call blocks.
    QString displaySummary() const;

    friend bool operator==(const AIToolInput&, const AIToolInput&) = default;
};

struct AIToolCall {
    QString id;
    QString name;
    AIToolInput input;
    friend bool operator==(const AIToolCall&, const AIToolCall&) = default;
};

} // namespace velmo
