#pragma once
// What the renderer page reports for one diagram, decoded from its message.
#include <QMetaType>
#include <QString>
#include <QVariant>
#include <optional>

namespace velmo {

inline constexpr double kMermaidDefaultHeight = 80;
inline constexpr double kMermaidMinimumHeight = 50;

struct MermaidResult {
    bool ok = false;
    QString svg;
    double height = kMermaidDefaultHeight;
    QString error; // when not ok

    bool operator==(const MermaidResult&) const = default;
};

// A body that is not an object gives nothing. Text "svg" wins over "error"; a
// missing or non-numeric height is the default; a small one is raised to the
// minimum; an error that is not text reads "Unknown error".
std::optional<MermaidResult> decodeMermaidResult(const QVariant& body);

} // namespace velmo

Q_DECLARE_METATYPE(velmo::MermaidResult)
