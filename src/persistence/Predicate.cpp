#include "persistence/Predicate.h"

#include "persistence/StoredObject.h"

namespace velmo {

struct Predicate::Node {
    Op op = Op::all;
    QString field;
    QVariantList values;
    QList<std::shared_ptr<const Node>> children;
    // Column-encoded values, kept for in-memory matching after toSql.
    mutable QVariantList encoded;
};

Predicate::Predicate() : m_node(std::make_shared<Node>()) {}

Predicate::Predicate(std::shared_ptr<const Node> node) : m_node(std::move(node)) {}

Predicate Predicate::comparison(Op op, const QString& field, const QVariant& value)
{
    auto node = std::make_shared<Node>();
    node->op = op;
    node->field = field;
    node->values = {value};
    return Predicate(node);
}

Predicate Predicate::equals(const QString& f, const QVariant& v) { return comparison(Op::equals, f, v); }
Predicate Predicate::notEquals(const QString& f, const QVariant& v) { return comparison(Op::notEquals, f, v); }
Predicate Predicate::less(const QString& f, const QVariant& v) { return comparison(Op::less, f, v); }
Predicate Predicate::lessOrEqual(const QString& f, const QVariant& v) { return comparison(Op::lessOrEqual, f, v); }
Predicate Predicate::greater(const QString& f, const QVariant& v) { return comparison(Op::greater, f, v); }
Predicate Predicate::greaterOrEqual(const QString& f, const QVariant& v) { return comparison(Op::greaterOrEqual, f, v); }
Predicate Predicate::isNull(const QString& f) { return comparison(Op::isNull, f, {}); }
Predicate Predicate::isNotNull(const QString& f) { return comparison(Op::isNotNull, f, {}); }
Predicate Predicate::contains(const QString& f, const QString& text) { return comparison(Op::contains, f, text); }

Predicate Predicate::in(const QString& field, const QVariantList& values)
{
    auto node = std::make_shared<Node>();
    node->op = Op::in;
    node->field = field;
    node->values = values;
    return Predicate(node);
}

namespace {

std::shared_ptr<Predicate::Node> combined(Predicate::Op op, QList<std::shared_ptr<const Predicate::Node>> children)
{
    auto node = std::make_shared<Predicate::Node>();
    node->op = op;
    node->children = std::move(children);
    return node;
}

} // namespace

Predicate operator&&(const Predicate& a, const Predicate& b)
{
    if (a.matchesAll())
        return b;
    if (b.matchesAll())
        return a;
    return Predicate(combined(Predicate::Op::allOf, {a.m_node, b.m_node}));
}

Predicate operator||(const Predicate& a, const Predicate& b)
{
    return Predicate(combined(Predicate::Op::anyOf, {a.m_node, b.m_node}));
}

Predicate operator!(const Predicate& a)
{
    return Predicate(combined(Predicate::Op::negation, {a.m_node}));
}

bool Predicate::matchesAll() const { return m_node->op == Op::all; }

namespace {

QString quoted(const QString& identifier) { return QLatin1Char('"') + identifier + QLatin1Char('"'); }

QString escapedLike(QString text)
{
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('%'), QLatin1String("\\%"));
    text.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return QLatin1Char('%') + text + QLatin1Char('%');
}

const char* comparisonOperator(Predicate::Op op)
{
    switch (op) {
    case Predicate::Op::equals: return " = ?";
    case Predicate::Op::notEquals: return " IS NOT ?";
    case Predicate::Op::less: return " < ?";
    case Predicate::Op::lessOrEqual: return " <= ?";
    case Predicate::Op::greater: return " > ?";
    case Predicate::Op::greaterOrEqual: return " >= ?";
    default: return "";
    }
}

std::optional<StoreFailure> compile(const Predicate::Node& node, const ModelSchema& schema, Predicate::Sql* out);

std::optional<StoreFailure> compileChildren(const Predicate::Node& node, const ModelSchema& schema, Predicate::Sql* out)
{
    const QString joiner = node.op == Predicate::Op::anyOf ? QStringLiteral(" OR ") : QStringLiteral(" AND ");
    QStringList parts;
    for (const auto& child : node.children) {
        Predicate::Sql part;
        if (auto failure = compile(*child, schema, &part))
            return failure;
        parts.append(QLatin1Char('(') + part.text + QLatin1Char(')'));
        out->values.append(part.values);
    }
    out->text = node.op == Predicate::Op::negation ? QStringLiteral("NOT ") + parts.value(0) : parts.join(joiner);
    return std::nullopt;
}

std::optional<StoreFailure> compile(const Predicate::Node& node, const ModelSchema& schema, Predicate::Sql* out)
{
    using Op = Predicate::Op;
    if (node.op == Op::all) {
        out->text = QStringLiteral("1");
        return std::nullopt;
    }
    if (node.op == Op::allOf || node.op == Op::anyOf || node.op == Op::negation)
        return compileChildren(node, schema, out);

    const ModelField* field = schema.field(node.field);
    if (!field)
        return StoreFailure{StoreError::unknownField, schema.className + QLatin1Char('.') + node.field};
    node.encoded.clear();
    for (const QVariant& value : node.values) {
        bool ok = true;
        const QVariant encoded = node.op == Op::contains ? QVariant(value.toString()) : encodeColumn(*field, value, &ok);
        if (!ok)
            return StoreFailure{StoreError::invalidValue, schema.className + QLatin1Char('.') + node.field};
        node.encoded.append(encoded);
    }
    const QString column = quoted(field->name);
    switch (node.op) {
    case Op::isNull:
        out->text = column + QStringLiteral(" IS NULL");
        return std::nullopt;
    case Op::isNotNull:
        out->text = column + QStringLiteral(" IS NOT NULL");
        return std::nullopt;
    case Op::contains:
        out->text = column + QStringLiteral(" LIKE ? ESCAPE '\\'");
        out->values.append(escapedLike(node.encoded.value(0).toString()));
        return std::nullopt;
    case Op::in: {
        if (node.encoded.isEmpty()) {
            out->text = QStringLiteral("0");
            return std::nullopt;
        }
        QStringList marks;
        for (const QVariant& v : node.encoded) {
            marks.append(QStringLiteral("?"));
            out->values.append(v);
        }
        out->text = column + QStringLiteral(" IN (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
        return std::nullopt;
    }
    default:
        break;
    }
    // "= NULL" never matches in SQL; equality with an absent value means IS NULL.
    const QVariant& operand = node.encoded.value(0);
    if (!operand.isValid() && (node.op == Op::equals || node.op == Op::notEquals)) {
        out->text = column + (node.op == Op::equals ? QStringLiteral(" IS NULL") : QStringLiteral(" IS NOT NULL"));
        return std::nullopt;
    }
    out->text = column + QLatin1String(comparisonOperator(node.op));
    out->values.append(operand);
    return std::nullopt;
}

bool asciiContains(const QString& haystack, const QString& needle)
{
    return haystack.contains(needle, Qt::CaseInsensitive);
}

bool matchNode(const Predicate::Node& node, const StoredObject& object)
{
    using Op = Predicate::Op;
    switch (node.op) {
    case Op::all: return true;
    case Op::allOf:
        for (const auto& c : node.children)
            if (!matchNode(*c, object))
                return false;
        return true;
    case Op::anyOf:
        for (const auto& c : node.children)
            if (matchNode(*c, object))
                return true;
        return false;
    case Op::negation: return !matchNode(*node.children.value(0), object);
    default: break;
    }
    const ModelField* field = object.schema().field(node.field);
    if (!field)
        return false;
    const QVariant mine = encodeColumn(*field, object.value(node.field));
    const QVariant operand = node.encoded.value(0);
    switch (node.op) {
    case Op::isNull: return !mine.isValid();
    case Op::isNotNull: return mine.isValid();
    case Op::contains: return mine.isValid() && asciiContains(mine.toString(), operand.toString());
    case Op::in:
        for (const QVariant& v : node.encoded)
            if (mine.isValid() && compareStoredValues(mine, v) == 0)
                return true;
        return false;
    case Op::equals:
        return operand.isValid() ? mine.isValid() && compareStoredValues(mine, operand) == 0 : !mine.isValid();
    case Op::notEquals:
        return operand.isValid() ? !mine.isValid() || compareStoredValues(mine, operand) != 0 : mine.isValid();
    default: break;
    }
    if (!mine.isValid() || !operand.isValid())
        return false;
    const int order = compareStoredValues(mine, operand);
    switch (node.op) {
    case Op::less: return order < 0;
    case Op::lessOrEqual: return order <= 0;
    case Op::greater: return order > 0;
    case Op::greaterOrEqual: return order >= 0;
    default: return false;
    }
}

int storageClass(const QVariant& v)
{
    if (!v.isValid())
        return 0;
    switch (v.metaType().id()) {
    case QMetaType::LongLong: case QMetaType::Int: case QMetaType::Double: return 1;
    case QMetaType::QString: return 2;
    default: return 3; // blob
    }
}

} // namespace

std::optional<StoreFailure> Predicate::toSql(const ModelSchema& schema, Sql* out) const
{
    *out = Sql{};
    return compile(*m_node, schema, out);
}

bool Predicate::matches(const StoredObject& object) const { return matchNode(*m_node, object); }

int compareStoredValues(const QVariant& a, const QVariant& b)
{
    const int classA = storageClass(a);
    const int classB = storageClass(b);
    if (classA != classB)
        return classA < classB ? -1 : 1;
    switch (classA) {
    case 0: return 0;
    case 1: {
        if (a.metaType().id() != QMetaType::Double && b.metaType().id() != QMetaType::Double) {
            const qint64 x = a.toLongLong(), y = b.toLongLong();
            return x < y ? -1 : (x > y ? 1 : 0);
        }
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case 2: {
        // SQLite's BINARY collation compares UTF-8 bytes.
        const QByteArray x = a.toString().toUtf8(), y = b.toString().toUtf8();
        const int c = x.compare(y);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    default: {
        const int c = a.toByteArray().compare(b.toByteArray());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    }
}

} // namespace velmo
