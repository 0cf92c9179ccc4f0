#pragma once
// What the agent is doing now, shown as a status line.
#include <QString>

namespace velmo {

struct ProcessingStep {
    enum class Kind { executing, idle, thinking, responding };

    Kind kind = Kind::idle;
    QString tool;        // executing only
    QString description; // executing only

    static ProcessingStep executing(const QString& tool, const QString& description) { return {Kind::executing, tool, description}; }
    static ProcessingStep idle() { return {}; }
    static ProcessingStep thinking() { return {Kind::thinking, {}, {}}; }
    static ProcessingStep responding() { return {Kind::responding, {}, {}}; }

    friend bool operator==(const ProcessingStep& a, const ProcessingStep& b)
    {
        return a.kind == b.kind && (a.kind != Kind::executing || (a.tool == b.tool && a.description == b.description));
    }
};

} // namespace velmo
