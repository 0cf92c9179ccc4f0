// JSON files in the file viewer: parsed into the flat list of values, shown
// as rows that fold and unfold.
#include "FuzzTarget.h"
#include "files/viewer/JsonTreeModel.h"

namespace {

void checkEntries(const std::vector<velmo::JsonEntry>& entries)
{
    using velmo::fuzz::require;
    for (size_t i = 0; i < entries.size(); ++i) {
        const velmo::JsonEntry& entry = entries[i];
        require((i == 0) == (entry.depth == 0), "only the first value is the root");
        if (i > 0)
            require(entry.depth >= 1 && entry.depth <= entries[i - 1].depth + 1, "a value is at most one level below the one before");
        if (!entry.isContainer())
            continue;
        qint64 children = 0;
        for (size_t j = i + 1; j < entries.size() && entries[j].depth > entry.depth; ++j)
            children += entries[j].depth == entry.depth + 1;
        require(children == entry.count, "a container counts its own values");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace velmo;
    ParsedJson parsed = parseJsonTree(QString::fromUtf8(fuzz::bytesOf(data, size)));
    fuzz::require(parsed.entries.empty() != parsed.error.isEmpty(), "a document parses to values or says why not");
    checkEntries(parsed.entries);
    for (const JsonEntry& entry : parsed.entries)
        fuzz::require(!jsonValueText(entry).isEmpty(), "every value has a text");
    const size_t values = parsed.entries.size();
    JsonTreeModel model;
    model.setDocument(std::move(parsed));
    fuzz::require(size_t(model.rowCount()) == values, "an unfolded document shows every value");
    if (values > 0) {
        model.toggleExpanded(0);
        model.toggleExpanded(0);
        fuzz::require(size_t(model.rowCount()) == values, "folding and unfolding the root shows every value again");
    }
    return 0;
}
