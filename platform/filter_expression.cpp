/*
 * Compiles a filter text into a tree and tests records against it. The text is cut into tokens, a
 * recursive descent parser links them into nodes, and matches walks the tree, asking the caller's
 * lookup for field values. fieldNames and inWords walk the same tree. Blank text gives no tree,
 * which matches everything; malformed text raises plat::Error with the position.
 */
#include "filter_expression.h"
#include "error.h"

#include <QVector>

namespace plat {

struct FilterExpression::Node {
    enum class Kind { Or, And, Not, Compare };
    // The order is relied on twice: comparison takes the position in its list of operators as the
    // value, and wordsOf indexes its words by it.
    enum class Op { Eq, Ne, Lt, Le, Gt, Ge };
    Kind kind = Kind::Compare;
    std::shared_ptr<const Node> left, right; // Or/And: both; Not: left
    QString field;
    Op op = Op::Eq;
    bool literalIsNumber = false;
    QString text;      // text literal (without a trailing "*" when prefix is set)
    double number = 0; // number literal, or the text literal read as a number
    // Tells whether `number` may be used for a text literal; it is false for a text such as 'abc'.
    bool textIsNumber = false;
    bool prefix = false;
};

namespace {

using Node = FilterExpression::Node;
using NodePtr = std::shared_ptr<const Node>;

// `text` holds the content only: quotes and square brackets are gone, and doubled quotes are
// already single.
struct Token {
    enum class Type { End, Name, Text, Number, Op, Open, Close };
    Type type = Type::End;
    QString text;
    int position = 0; // 1-based, for messages
};

[[noreturn]] void fail(const QString &expression, const QString &what, int position)
{
    throw Error(QStringLiteral("Malformed filter expression \"%1\": %2 at position %3")
                    .arg(expression, what)
                    .arg(position));
}

// The list always ends with an End token, so the parser can look ahead without checking bounds.
QVector<Token> tokenize(const QString &s)
{
    QVector<Token> tokens;
    int i = 0;
    const int n = int(s.size());
    while (i < n) {
        const QChar c = s.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        t.position = i + 1;
        if (c == QLatin1Char('(') || c == QLatin1Char(')')) {
            t.type = c == QLatin1Char('(') ? Token::Type::Open : Token::Type::Close;
            t.text = c;
            ++i;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            t.type = Token::Type::Text;
            ++i;
            bool closed = false;
            // A doubled quote stands for one quote: 'it''s' reads as it's. The other kind of quote
            // needs no doubling, as in "it's".
            while (i < n) {
                if (s.at(i) == c) {
                    if (i + 1 < n && s.at(i + 1) == c) {
                        t.text += c;
                        i += 2;
                        continue;
                    }
                    closed = true;
                    ++i;
                    break;
                }
                t.text += s.at(i++);
            }
            if (!closed)
                fail(s, QStringLiteral("unterminated text"), t.position);
        } else if (c == QLatin1Char('[')) {
            // Square brackets allow names that hold blanks or signs; everything up to the next "]"
            // belongs to the name.
            t.type = Token::Type::Name;
            const int close = int(s.indexOf(QLatin1Char(']'), i + 1));
            if (close < 0)
                fail(s, QStringLiteral("unterminated field name"), t.position);
            t.text = s.mid(i + 1, close - i - 1).trimmed();
            if (t.text.isEmpty())
                fail(s, QStringLiteral("empty field name"), t.position);
            i = close + 1;
        } else if (c == QLatin1Char('=') || c == QLatin1Char('<') || c == QLatin1Char('>')) {
            // The longest operator wins, so "<=" is one token. With a blank between, "< =" becomes
            // two, and comparison refuses the second.
            t.type = Token::Type::Op;
            t.text = c;
            ++i;
            if (i < n && c == QLatin1Char('<') && (s.at(i) == QLatin1Char('>') || s.at(i) == QLatin1Char('=')))
                t.text += s.at(i++);
            else if (i < n && c == QLatin1Char('>') && s.at(i) == QLatin1Char('='))
                t.text += s.at(i++);
        } else if (c.isDigit() || ((c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char('.'))
                                   && i + 1 < n && (s.at(i + 1).isDigit() || s.at(i + 1) == QLatin1Char('.')))) {
            // A sign belongs to the number only when a digit or point follows directly. Exponents
            // are not read: in "a = 1e5" the number is 1, and parseAll then refuses the leftover
            // "e5".
            t.type = Token::Type::Number;
            t.text += s.at(i++);
            while (i < n && (s.at(i).isDigit() || s.at(i) == QLatin1Char('.')))
                t.text += s.at(i++);
            // The loop takes any run of digits and points, so "1.2.3" is caught only here.
            bool ok = false;
            t.text.toDouble(&ok);
            if (!ok)
                fail(s, QStringLiteral("bad number \"%1\"").arg(t.text), t.position);
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            // The words and, or, not come out as names too; the parser tells them apart by
            // isKeyword.
            t.type = Token::Type::Name;
            while (i < n && (s.at(i).isLetterOrNumber() || s.at(i) == QLatin1Char('_')))
                t.text += s.at(i++);
        } else {
            fail(s, QStringLiteral("unexpected character \"%1\"").arg(c), t.position);
        }
        tokens.append(t);
    }
    // Its position lies one past the text, where a message about something lacking at the end
    // should point.
    Token end;
    end.position = n + 1;
    tokens.append(end);
    return tokens;
}

// One method for each level of precedence, loosest first: expression (or), term (and), factor
// (not, brackets), comparison. "a=1 or b=2 and not c=3" becomes Or(a=1, And(b=2, Not(c=3))).
class Parser {
public:
    Parser(const QString &text) : m_text(text), m_tokens(tokenize(text)) {}

    NodePtr parseAll()
    {
        NodePtr root = expression();
        // Without this check, "a=1 b=2" would be accepted and its second condition silently
        // dropped.
        if (peek().type != Token::Type::End)
            fail(m_text, QStringLiteral("unexpected \"%1\"").arg(peek().text), peek().position);
        return root;
    }

private:
    const Token &peek() const { return m_tokens.at(m_pos); }
    // Does not stop at the End token. That holds because the callers either peek first or, in
    // comparison, fail at once when they have taken End.
    Token take() { return m_tokens.at(m_pos++); }
    bool isKeyword(const Token &t, const char *word) const
    {
        return t.type == Token::Type::Name && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    NodePtr binary(Node::Kind kind, NodePtr left, NodePtr right)
    {
        auto node = std::make_shared<Node>();
        node->kind = kind;
        node->left = std::move(left);
        node->right = std::move(right);
        return node;
    }

    // Chains lean left: "a=1 or b=2 or c=3" becomes Or(Or(a=1, b=2), c=3), so the conditions are
    // evaluated in the order written.
    NodePtr expression()
    {
        NodePtr left = term();
        while (isKeyword(peek(), "or")) {
            take();
            left = binary(Node::Kind::Or, left, term());
        }
        return left;
    }

    NodePtr term()
    {
        NodePtr left = factor();
        while (isKeyword(peek(), "and")) {
            take();
            left = binary(Node::Kind::And, left, factor());
        }
        return left;
    }

    NodePtr factor()
    {
        // "not" takes just the next factor: "not a=1 and b=2" means (not a=1) and b=2. Calling
        // factor again also allows "not not a=1".
        if (isKeyword(peek(), "not")) {
            take();
            auto node = std::make_shared<Node>();
            node->kind = Node::Kind::Not;
            node->left = factor();
            return node;
        }
        // Brackets leave no node behind, only the shape of the tree; wordsOf works out anew where
        // they are needed.
        if (peek().type == Token::Type::Open) {
            take();
            NodePtr inner = expression();
            if (peek().type != Token::Type::Close)
                fail(m_text, QStringLiteral("\")\" expected"), peek().position);
            take();
            return inner;
        }
        return comparison();
    }

    NodePtr comparison()
    {
        // A bare "not" never gets here, as factor has taken it; "and" and "or" have to be refused
        // as field names.
        const Token name = take();
        if (name.type != Token::Type::Name || isKeyword(name, "and") || isKeyword(name, "or"))
            fail(m_text, QStringLiteral("field name expected"), name.position);
        const Token op = take();
        if (op.type != Token::Type::Op)
            fail(m_text, QStringLiteral("comparison operator expected after \"%1\"").arg(name.text), op.position);
        // The right side must be a literal; comparing two fields, as in "a = b", is refused.
        const Token value = take();
        if (value.type != Token::Type::Text && value.type != Token::Type::Number)
            fail(m_text, QStringLiteral("text or number expected after \"%1\"").arg(op.text), value.position);

        auto node = std::make_shared<Node>();
        node->kind = Node::Kind::Compare;
        node->field = name.text;
        static const QStringList ops = {QStringLiteral("="), QStringLiteral("<>"), QStringLiteral("<"),
                                        QStringLiteral("<="), QStringLiteral(">"), QStringLiteral(">=")};
        // Never -1, since tokenize makes no operators but these six.
        node->op = Node::Op(ops.indexOf(op.text));
        if (value.type == Token::Type::Number) {
            node->literalIsNumber = true;
            node->number = value.text.toDouble();
        } else {
            node->text = value.text;
            // A star is a wildcard only at the end and only with = and <>. 'AB*' becomes the
            // prefix "AB", and '*' alone an empty prefix that every value begins with. With > or <
            // the star is an ordinary character.
            if ((node->op == Node::Op::Eq || node->op == Node::Op::Ne) && node->text.endsWith(QLatin1Char('*'))) {
                node->prefix = true;
                node->text.chop(1);
            }
            // Noted in advance, because whether the field holds numbers is known only when a value
            // is looked up: '10.0' can then match a numeric 10.
            node->number = node->text.trimmed().toDouble(&node->textIsNumber);
        }
        return node;
    }

    QString m_text;
    QVector<Token> m_tokens;
    int m_pos = 0;
};

bool orderHolds(Node::Op op, int order)
{
    switch (op) {
    case Node::Op::Eq: return order == 0;
    case Node::Op::Ne: return order != 0;
    case Node::Op::Lt: return order < 0;
    case Node::Op::Le: return order <= 0;
    case Node::Op::Gt: return order > 0;
    case Node::Op::Ge: return order >= 0;
    }
    return false;
}

// A null or a value that does not read as a number satisfies only <>. So a null field is not equal
// to 0, nor less than 5, but "<> 0" holds for it.
bool compareNumbers(Node::Op op, const QVariant &value, double literal)
{
    bool ok = false;
    const double v = value.isNull() ? 0 : value.toString().trimmed().toDouble(&ok);
    if (!ok)
        return op == Node::Op::Ne;
    return orderHolds(op, v < literal ? -1 : (v > literal ? 1 : 0));
}

bool evaluate(const Node &node, const FilterExpression::FieldLookup &lookup)
{
    // Or and And stop as soon as the left side decides, so lookup may not be called for every
    // field of the expression.
    switch (node.kind) {
    case Node::Kind::Or: return evaluate(*node.left, lookup) || evaluate(*node.right, lookup);
    case Node::Kind::And: return evaluate(*node.left, lookup) && evaluate(*node.right, lookup);
    case Node::Kind::Not: return !evaluate(*node.left, lookup);
    case Node::Kind::Compare: break;
    }
    const FilterOperand operand = lookup(node.field);
    // An unquoted number compares as a number even with a text field: a stored "007" equals 7. A
    // quoted '7' does so only when the operand is marked as a number; otherwise "007" and '7' are
    // compared as texts and differ.
    if (node.literalIsNumber)
        return compareNumbers(node.op, operand.value, node.number);
    if (operand.isNumber && node.textIsNumber && !node.prefix)
        return compareNumbers(node.op, operand.value, node.number);
    // Null counts as empty text here, so a comparison with '' finds null fields too.
    const QString value = operand.value.isNull() ? QString() : operand.value.toString();
    if (node.prefix) {
        const bool begins = value.startsWith(node.text, Qt::CaseInsensitive);
        return node.op == Node::Op::Eq ? begins : !begins;
    }
    // Blind to case and by character code, not by the rules of a language.
    return orderHolds(node.op, QString::compare(value, node.text, Qt::CaseInsensitive));
}

// Names come in the order of the text, left before right. One used again in another case is listed
// once, in its first spelling.
void collectFields(const Node &node, QStringList &names)
{
    if (node.kind == Node::Kind::Compare) {
        for (const QString &n : std::as_const(names))
            if (n.compare(node.field, Qt::CaseInsensitive) == 0)
                return;
        names << node.field;
        return;
    }
    if (node.left)
        collectFields(*node.left, names);
    if (node.right)
        collectFields(*node.right, names);
}

// `parent` is the kind of the enclosing node and decides the brackets: "(a=1 or b=2) and c=3"
// keeps them, while "a=1 and b=2 or c=3" needs none.
QString wordsOf(const Node &node, const std::function<QString(const QString &)> &caption, Node::Kind parent)
{
    switch (node.kind) {
    case Node::Kind::Or:
    case Node::Kind::And: {
        const QString join = node.kind == Node::Kind::Or ? QStringLiteral(" 或者 ") : QStringLiteral(" 并且 ");
        const QString text = wordsOf(*node.left, caption, node.kind) + join + wordsOf(*node.right, caption, node.kind);
        // "or" inside "and" (or under "not") keeps its brackets; the rest reads left to right.
        const bool bracket = (node.kind == Node::Kind::Or && parent == Node::Kind::And) || parent == Node::Kind::Not;
        return bracket ? QStringLiteral("（") + text + QStringLiteral("）") : text;
    }
    case Node::Kind::Not:
        return QStringLiteral("并非") + wordsOf(*node.left, caption, Node::Kind::Not);
    case Node::Kind::Compare:
        break;
    }
    // Both a missing caption function and an empty caption fall back to the field's own name.
    const QString field = caption ? caption(node.field) : node.field;
    const QString name = field.isEmpty() ? node.field : field;
    // Fifteen significant digits show 0.1 as 0.1, without the rounding noise of a double.
    const QString value = node.literalIsNumber ? QString::number(node.number, 'g', 15)
                                               : QStringLiteral("“") + node.text + QStringLiteral("”");
    if (node.prefix)
        return name + (node.op == Node::Op::Eq ? QStringLiteral(" 以") : QStringLiteral(" 不以")) + value
            + QStringLiteral("开头");
    // Indexed by Node::Op, so the words must stay in its order.
    static const char16_t *const words[] = {u"等于", u"不等于", u"小于", u"小于或等于", u"大于", u"大于或等于"};
    return name + QLatin1Char(' ') + QString::fromUtf16(words[int(node.op)]) + QLatin1Char(' ') + value;
}

} // namespace

QString FilterExpression::inWords(const std::function<QString(const QString &field)> &caption) const
{
    // Compare stands for "no parent", as it never calls for brackets around the root.
    return m_root ? wordsOf(*m_root, caption, Node::Kind::Compare) : QString();
}

FilterExpression::FilterExpression() = default;
FilterExpression::~FilterExpression() = default;
FilterExpression::FilterExpression(const FilterExpression &other) = default;
FilterExpression &FilterExpression::operator=(const FilterExpression &other) = default;

// A malformed text throws before anything is returned, so no half-built expression reaches the
// caller.
FilterExpression FilterExpression::parse(const QString &text)
{
    FilterExpression result;
    result.m_text = text;
    if (!text.trimmed().isEmpty())
        result.m_root = Parser(text).parseAll();
    return result;
}

QStringList FilterExpression::fieldNames() const
{
    QStringList names;
    if (m_root)
        collectFields(*m_root, names);
    return names;
}

bool FilterExpression::matches(const FieldLookup &lookup) const
{
    // Without a tree, every record matches and lookup is never called.
    return !m_root || evaluate(*m_root, lookup);
}

} // namespace plat
