#include "rendering/mermaid/MermaidTheme.h"

#include <QStringList>
#include <array>

namespace velmo {

namespace {

// Twelve colour slots feed the variables; many variables share one slot.
enum Slot { clusterBkg, background, primary, secondary, border, text, loopText, taskBkg, activeTask, doneTask, critBkg, critBorder, slotCount };

struct StyleColours {
    std::array<const char*, slotCount> slotColours;
    std::array<const char*, 8> pies;
};

const StyleColours& coloursOf(LayoutStyle style)
{
    static const StyleColours ocean{
        {"#0f1119", "#1e2230", "#253050", "#2a3550", "#3a4260", "#f2f2f2", "#b3b3b3", "#2563eb", "#3b82f6", "#1e3a5f", "#7f1d1d", "#991b1b"},
        {"#3b82f6", "#14b8a6", "#8b5cf6", "#f59e0b", "#ef4444", "#22c55e", "#ec4899", "#06b6d4"}};
    static const StyleColours matrix{
        {"#010a02", "#051408", "#0a2810", "#0e3218", "#145020", "#e0ffe8", "#80c090", "#00cc44", "#00ff66", "#084018", "#662200", "#883300"},
        {"#00ff66", "#00cc88", "#44ee44", "#00aa55", "#66ff99", "#00ddaa", "#88ff44", "#22bb66"}};
    static const StyleColours snake{
        {"#0a0909", "#181414", "#274851", "#1f3a42", "#3a6068", "#e8f0ec", "#90b0a0", "#2a9d6a", "#3bcb86", "#1a5038", "#6b2020", "#8a3030"},
        {"#3bcb86", "#2a9d6a", "#4dd9a0", "#1f7850", "#5ae8b2", "#338866", "#66ddbb", "#207050"}};
    static const StyleColours rose{
        {"#080505", "#1e1514", "#2a1e1c", "#332422", "#4a3230", "#f2e8e6", "#c0a8a4", "#c9a39b", "#e0bfb8", "#5a3830", "#6b2020", "#8a3030"},
        {"#e0bfb8", "#d4a088", "#c97878", "#b8886e", "#e8c8b0", "#a06868", "#d0a8a0", "#c89080"}};
    static const StyleColours neutral{
        {"#0e0e0e", "#1a1a1a", "#282828", "#303030", "#444444", "#f0f0f0", "#a0a0a0", "#888888", "#b8b8b8", "#404040", "#6b2020", "#8a3030"},
        {"#9ca3af", "#78716c", "#a8a29e", "#6b7280", "#b8b8b8", "#858585", "#a0a0a0", "#707070"}};
    switch (style) {
    case LayoutStyle::deepOcean:
    case LayoutStyle::liquidGlass: return ocean;
    case LayoutStyle::matrix: return matrix;
    case LayoutStyle::solidSnake: return snake;
    case LayoutStyle::roseGold: return rose;
    case LayoutStyle::neutralGlass: return neutral;
    }
    return ocean;
}

struct Variable {
    const char* name;
    Slot slot;
};

// The colour variables in the order the document lists them.
constexpr std::array<Variable, 43> variables{{
    {"background", background}, {"primaryColor", primary}, {"primaryTextColor", text},
    {"primaryBorderColor", border}, {"secondaryColor", secondary}, {"tertiaryColor", background},
    {"lineColor", border}, {"textColor", text}, {"mainBkg", primary}, {"nodeBorder", border},
    {"clusterBkg", clusterBkg}, {"clusterBorder", border}, {"titleColor", text},
    {"edgeLabelBackground", background}, {"nodeTextColor", text}, {"actorTextColor", text},
    {"actorBkg", primary}, {"actorBorder", border}, {"actorLineColor", border}, {"signalColor", text},
    {"signalTextColor", text}, {"labelBoxBkgColor", primary}, {"labelBoxBorderColor", border},
    {"labelTextColor", text}, {"loopTextColor", loopText}, {"noteBkgColor", secondary},
    {"noteTextColor", text}, {"noteBorderColor", border}, {"sectionBkgColor", primary},
    {"sectionBkgColor2", clusterBkg}, {"taskBkgColor", taskBkg}, {"taskTextColor", text},
    {"taskBorderColor", border}, {"activeTaskBkgColor", activeTask}, {"activeTaskBorderColor", activeTask},
    {"gridColor", border}, {"doneTaskBkgColor", doneTask}, {"doneTaskBorderColor", border},
    {"critBkgColor", critBkg}, {"critBorderColor", critBorder}, {"todayLineColor", activeTask},
    {"pieTitleTextColor", text}, {"pieSectionTextColor", text},
}};

QString member(const char* name, const char* value)
{
    return QStringLiteral("\"%1\": \"%2\"").arg(QLatin1String(name), QLatin1String(value));
}

} // namespace

QString mermaidThemeJson(LayoutStyle style)
{
    const StyleColours& colours = coloursOf(style);
    QStringList lines{QStringLiteral("  \"darkMode\": true")};
    for (const Variable& v : variables)
        lines << QStringLiteral("  ") + member(v.name, colours.slotColours[v.slot]);
    for (int i = 0; i < 8; i += 2) {
        const QByteArray first = "pie" + QByteArray::number(i + 1);
        const QByteArray second = "pie" + QByteArray::number(i + 2);
        lines << QStringLiteral("  ") + member(first.constData(), colours.pies[i]) + QStringLiteral(", ")
                + member(second.constData(), colours.pies[i + 1]);
    }
    return QStringLiteral("{\n") + lines.join(QStringLiteral(",\n")) + QStringLiteral("\n}");
}

} // namespace velmo
