#include "rendering/filemarkdown/MarkdownNode.h"

#include <QUrl>

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm-extension_api.h>
#include <cmark-gfm.h>

#include <memory>
#include <mutex>

namespace velmo {

namespace {

struct InlineStyle {
    bool emphasis = false;
    bool strong = false;
    bool strikethrough = false;
    QString url;
    bool inLink = false;
};

// Deeper than this, a document's blocks (quotes, lists, items) or inline
// spans (emphasis, links) are shown as their plain text: the tree, its walk
// and its release stay shallow however deep the file nests.
constexpr int kMaxBlockDepth = 32;
constexpr int kMaxInlineDepth = 32;

QString literalOf(cmark_node* node)
{
    const char* literal = cmark_node_get_literal(node);
    return literal ? QString::fromUtf8(literal) : QString();
}

bool endsLine(cmark_node_type type)
{
    return type == CMARK_NODE_PARAGRAPH || type == CMARK_NODE_HEADING || type == CMARK_NODE_CODE_BLOCK;
}

// The text under `node`, gathered without recursion: a line per block.
QString plainTextOf(cmark_node* node)
{
    QString text;
    cmark_iter* iter = cmark_iter_new(node);
    for (cmark_event_type event; (event = cmark_iter_next(iter)) != CMARK_EVENT_DONE;) {
        cmark_node* current = cmark_iter_get_node(iter);
        const cmark_node_type type = cmark_node_get_type(current);
        if (event == CMARK_EVENT_EXIT) {
            if (endsLine(type) && !text.endsWith(u'\n'))
                text += u'\n';
            continue;
        }
        switch (type) {
        case CMARK_NODE_TEXT:
        case CMARK_NODE_CODE:
        case CMARK_NODE_CODE_BLOCK: text += literalOf(current); break;
        case CMARK_NODE_SOFTBREAK: text += u' '; break;
        case CMARK_NODE_LINEBREAK: text += u'\n'; break;
        default: break;
        }
    }
    cmark_iter_free(iter);
    while (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

bool isType(cmark_node* node, const char* name)
{
    const char* type = cmark_node_get_type_string(node);
    return type && qstrcmp(type, name) == 0;
}

void appendRun(MarkdownRuns& runs, MarkdownRun run)
{
    // Neighbouring text of one style joins into one run.
    if (!runs.isEmpty()) {
        MarkdownRun& last = runs.last();
        if (last.kind == run.kind && run.kind == MarkdownRun::Kind::Text && last.url == run.url
            && last.emphasis == run.emphasis && last.strong == run.strong && last.strikethrough == run.strikethrough) {
            last.text += run.text;
            return;
        }
    }
    runs << std::move(run);
}

MarkdownRun styled(MarkdownRun::Kind kind, const QString& text, const InlineStyle& style)
{
    MarkdownRun run;
    run.kind = style.inLink && kind == MarkdownRun::Kind::Text ? MarkdownRun::Kind::Link : kind;
    run.text = text;
    run.url = style.inLink ? style.url : QString();
    run.emphasis = style.emphasis;
    run.strong = style.strong;
    run.strikethrough = style.strikethrough;
    return run;
}

void collectInlines(cmark_node* parent, InlineStyle style, MarkdownRuns& runs, int depth = 0)
{
    for (cmark_node* child = cmark_node_first_child(parent); child; child = cmark_node_next(child)) {
        if (depth >= kMaxInlineDepth && cmark_node_first_child(child)) {
            appendRun(runs, styled(MarkdownRun::Kind::Text, plainTextOf(child), style));
            continue;
        }
        switch (cmark_node_get_type(child)) {
        case CMARK_NODE_TEXT: appendRun(runs, styled(MarkdownRun::Kind::Text, literalOf(child), style)); break;
        case CMARK_NODE_SOFTBREAK: appendRun(runs, styled(MarkdownRun::Kind::Text, QStringLiteral(" "), style)); break;
        case CMARK_NODE_LINEBREAK: runs << styled(MarkdownRun::Kind::LineBreak, QStringLiteral("\n"), style); break;
        case CMARK_NODE_CODE: runs << styled(MarkdownRun::Kind::Code, literalOf(child), style); break;
        case CMARK_NODE_HTML_INLINE: break; // raw HTML is never shown
        case CMARK_NODE_EMPH: {
            InlineStyle inner = style;
            inner.emphasis = true;
            collectInlines(child, inner, runs, depth + 1);
            break;
        }
        case CMARK_NODE_STRONG: {
            InlineStyle inner = style;
            inner.strong = true;
            collectInlines(child, inner, runs, depth + 1);
            break;
        }
        case CMARK_NODE_LINK: {
            const QString url = QString::fromUtf8(cmark_node_get_url(child));
            InlineStyle inner = style;
            if (isAllowedMarkdownLink(url)) {
                inner.inLink = true;
                inner.url = url;
            }
            collectInlines(child, inner, runs, depth + 1);
            break;
        }
        case CMARK_NODE_IMAGE: {
            // Images are never fetched: their alt text stands in for them.
            MarkdownRuns alt;
            collectInlines(child, InlineStyle{}, alt, depth + 1);
            QString text;
            for (const MarkdownRun& r : alt)
                text += r.text;
            runs << styled(MarkdownRun::Kind::Image, text, InlineStyle{});
            break;
        }
        default:
            if (isType(child, "strikethrough")) {
                InlineStyle inner = style;
                inner.strikethrough = true;
                collectInlines(child, inner, runs, depth + 1);
            } else {
                collectInlines(child, style, runs, depth + 1);
            }
        }
    }
}

MarkdownAlignment alignmentOf(uint8_t value)
{
    switch (value) {
    case 'l': return MarkdownAlignment::Left;
    case 'c': return MarkdownAlignment::Center;
    case 'r': return MarkdownAlignment::Right;
    default: return MarkdownAlignment::None;
    }
}

std::optional<MarkdownNode> convert(cmark_node* node, int depth = 0);

void convertChildren(cmark_node* parent, MarkdownNode& into, int depth)
{
    for (cmark_node* child = cmark_node_first_child(parent); child; child = cmark_node_next(child)) {
        if (auto converted = convert(child, depth + 1))
            into.children << std::move(*converted);
    }
}

// The blocks that open a level: an item is always one list's child, so it
// never stands in for its list.
bool opensLevel(cmark_node_type type)
{
    return type == CMARK_NODE_BLOCK_QUOTE || type == CMARK_NODE_LIST;
}

std::optional<MarkdownNode> convertTable(cmark_node* node)
{
    MarkdownNode table;
    table.kind = MarkdownNode::Kind::Table;
    const int columns = cmark_gfm_extensions_get_table_columns(node);
    const uint8_t* raw = cmark_gfm_extensions_get_table_alignments(node);
    QVector<MarkdownAlignment> alignments;
    for (int i = 0; i < columns; ++i)
        alignments << alignmentOf(raw ? raw[i] : 0);
    for (cmark_node* row = cmark_node_first_child(node); row; row = cmark_node_next(row)) {
        MarkdownNode rowNode;
        rowNode.kind = cmark_gfm_extensions_get_table_row_is_header(row) ? MarkdownNode::Kind::TableHeader : MarkdownNode::Kind::TableRow;
        int column = 0;
        for (cmark_node* cell = cmark_node_first_child(row); cell; cell = cmark_node_next(cell), ++column) {
            MarkdownNode cellNode;
            cellNode.kind = MarkdownNode::Kind::TableCell;
            cellNode.alignment = alignments.value(column);
            collectInlines(cell, InlineStyle{}, cellNode.runs);
            rowNode.children << std::move(cellNode);
        }
        table.children << std::move(rowNode);
    }
    return table;
}

std::optional<MarkdownNode> convert(cmark_node* node, int depth)
{
    MarkdownNode out;
    if (depth >= kMaxBlockDepth && opensLevel(cmark_node_get_type(node))) {
        out.kind = MarkdownNode::Kind::Paragraph;
        out.runs << styled(MarkdownRun::Kind::Text, plainTextOf(node), InlineStyle{});
        return out;
    }
    switch (cmark_node_get_type(node)) {
    case CMARK_NODE_DOCUMENT: out.kind = MarkdownNode::Kind::Document; convertChildren(node, out, depth); return out;
    case CMARK_NODE_PARAGRAPH: out.kind = MarkdownNode::Kind::Paragraph; collectInlines(node, InlineStyle{}, out.runs); return out;
    case CMARK_NODE_HEADING:
        out.kind = MarkdownNode::Kind::Heading;
        out.headingLevel = cmark_node_get_heading_level(node);
        collectInlines(node, InlineStyle{}, out.runs);
        return out;
    case CMARK_NODE_BLOCK_QUOTE: out.kind = MarkdownNode::Kind::BlockQuote; convertChildren(node, out, depth); return out;
    case CMARK_NODE_LIST:
        out.kind = MarkdownNode::Kind::List;
        out.ordered = cmark_node_get_list_type(node) == CMARK_ORDERED_LIST;
        out.listStart = cmark_node_get_list_start(node);
        out.tight = cmark_node_get_list_tight(node);
        convertChildren(node, out, depth);
        return out;
    case CMARK_NODE_ITEM:
        out.kind = MarkdownNode::Kind::Item;
        if (isType(node, "tasklist"))
            out.taskChecked = cmark_gfm_extensions_get_tasklist_item_checked(node);
        convertChildren(node, out, depth);
        return out;
    case CMARK_NODE_CODE_BLOCK:
        out.kind = MarkdownNode::Kind::CodeBlock;
        out.info = QString::fromUtf8(cmark_node_get_fence_info(node));
        out.literal = literalOf(node);
        return out;
    case CMARK_NODE_THEMATIC_BREAK: out.kind = MarkdownNode::Kind::ThematicBreak; return out;
    case CMARK_NODE_HTML_BLOCK: return std::nullopt; // raw HTML is never shown
    default:
        if (isType(node, "table"))
            return convertTable(node);
        return std::nullopt;
    }
}

void registerExtensionsOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { cmark_gfm_core_extensions_ensure_registered(); });
}

struct ParserDeleter {
    void operator()(cmark_parser* parser) const { cmark_parser_free(parser); }
};
struct NodeDeleter {
    void operator()(cmark_node* node) const { cmark_node_free(node); }
};

} // namespace

bool isAllowedMarkdownLink(const QString& url)
{
    const QUrl parsed(url.trimmed());
    if (!parsed.isValid())
        return false;
    const QString scheme = parsed.scheme().toLower();
    if (scheme.isEmpty())
        return !url.trimmed().isEmpty(); // relative: the view decides where it may lead
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
}

MarkdownNode parseMarkdownDocument(const QString& text)
{
    registerExtensionsOnce();
    std::unique_ptr<cmark_parser, ParserDeleter> parser(cmark_parser_new(CMARK_OPT_DEFAULT));
    for (const char* name : {"table", "strikethrough", "autolink", "tasklist", "tagfilter"}) {
        if (cmark_syntax_extension* extension = cmark_find_syntax_extension(name))
            cmark_parser_attach_syntax_extension(parser.get(), extension);
    }
    const QByteArray utf8 = text.toUtf8();
    cmark_parser_feed(parser.get(), utf8.constData(), size_t(utf8.size()));
    std::unique_ptr<cmark_node, NodeDeleter> root(cmark_parser_finish(parser.get()));
    return convert(root.get()).value_or(MarkdownNode{});
}

} // namespace velmo
