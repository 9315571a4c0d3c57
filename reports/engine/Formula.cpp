/*
 * Turns the text of a selection formula into a tree of typed nodes and works that tree out for one
 * record at a time. Formula::parse hands the tokens to a recursive descent parser, which checks
 * types while it builds and notes the columns the formula reads; a mistake ends in a ReportError,
 * so no half-built formula comes out. Formula::holds then walks the tree with three truth values
 * and accepts only a definite true. The evaluation makes no type checks of its own and relies on
 * those of the parser.
 */
#include "reports/engine/Formula.h"

#include "db/DateTest.h"
#include "db/Schema.h"
#include "reports/engine/FormulaLexer.h"
#include "reports/engine/ReportError.h"

#include <optional>
#include <vector>

namespace {

// Also handed to the tokenizer and to FieldColumn, so an error starts with the same words
// whichever stage finds it.
const QString kWhat = QStringLiteral("Error in the selection formula");

// The type of a value is settled while parsing. Both sides of a comparison must have the same one;
// nothing is converted, so a text never meets a number.
enum class Type {
    Bool,
    Date,
    Text,
    Number
};
enum class Truth {
    False,
    True,
    Unknown
};

QString typeName(Type t)
{
    switch (t) {
    case Type::Bool: return QStringLiteral("a condition");
    case Type::Date: return QStringLiteral("a date");
    case Type::Text: return QStringLiteral("a text");
    case Type::Number: return QStringLiteral("a number");
    }
    return QString();
}

} // namespace

// One step of the parsed formula. The kind fixes how many args there are, and eval indexes them
// unchecked: one for IsNull and Not, two for Compare, And and Or, three for InRange in the order
// value, low, high.
struct Formula::Node {
    enum Kind {
        Field,
        DateLit,
        TextLit,
        NumLit,
        BoolLit,
        IsNull,
        Compare,
        InRange,
        And,
        Or,
        Not
    };
    Kind kind;
    Type type;
    // Set for Field nodes only; it is the index into the record.
    int column = -1;
    qint64 number = 0; // date literal as a Julian day, number literal, bool literal 0/1
    QString text;      // text literal (case-folded) or comparison operator
    std::vector<std::shared_ptr<const Node>> args;
};

namespace {

using NodeP = std::shared_ptr<const Formula::Node>;
using Node = Formula::Node;

// Each grammar level is a method that calls the next tighter one, so "a or b and c" becomes Or(a,
// And(b, c)). The tokens are held by reference and must outlive the parser; the nodes copy what
// they need, so the tree does not depend on them.
class Parser {
public:
    Parser(const QList<FormulaToken>& tokens, QList<int>& columns) : t_(tokens),
                                                                     columns_(columns) {}

    NodeP parseAll()
    {
        // orExpr stops at the first token it cannot use. Anything left there is an error, which is
        // also how "a < b < c" is refused: a comparison takes one operator.
        NodeP n = orExpr();
        if (peek().kind != FormulaToken::End)
            fail(peek(), QStringLiteral("the formula should end here."));
        // A lone field or literal parses as a value but selects nothing by itself, so the whole
        // formula must come out as a condition.
        requireType(n, Type::Bool, t_.first());
        return n;
    }

private:
    const FormulaToken& peek() const { return t_[pos_]; }
    // Stays on the last token, the End mark that the tokenizer appends, so peek() remains inside
    // the list however early the formula stops.
    const FormulaToken& take() { return t_[pos_ < t_.size() - 1 ? pos_++ : pos_]; }
    bool isWord(const char* w) const { return peek().kind == FormulaToken::Word && peek().text == QLatin1String(w); }
    [[noreturn]] void fail(const FormulaToken& at, const QString& m) const
    {
        throw ReportError(FormulaErrorText(kWhat, at.position, m));
    }
    void expect(FormulaToken::Kind k, const QString& what)
    {
        if (peek().kind != k)
            fail(peek(), QStringLiteral("%1 is expected here.").arg(what));
        take();
    }
    void requireType(const NodeP& n, Type want, const FormulaToken& at) const
    {
        if (n->type != want)
            fail(at, QStringLiteral("%1 is expected here, not %2.").arg(typeName(want), typeName(n->type)));
    }
    static NodeP make(Node::Kind k, Type t, std::vector<NodeP> args = {})
    {
        auto n = std::make_shared<Node>();
        n->kind = k;
        n->type = t;
        n->args = std::move(args);
        return n;
    }

    NodeP orExpr()
    {
        // Kept so that a type error points at the start of the operand, not at the "or" where it
        // is noticed.
        const FormulaToken& first = peek();
        NodeP left = andExpr();
        while (isWord("or")) {
            requireType(left, Type::Bool, first);
            const FormulaToken& at = take();
            const FormulaToken& rightAt = peek();
            NodeP right = andExpr();
            requireType(right, Type::Bool, rightAt);
            Q_UNUSED(at);
            // The tree so far becomes the left operand, so "a or b or c" groups as (a or b) or c
            // and is evaluated from left to right.
            left = make(Node::Or, Type::Bool, {left, right});
        }
        return left;
    }

    NodeP andExpr()
    {
        const FormulaToken& first = peek();
        NodeP left = notExpr();
        while (isWord("and")) {
            requireType(left, Type::Bool, first);
            take();
            const FormulaToken& rightAt = peek();
            NodeP right = notExpr();
            requireType(right, Type::Bool, rightAt);
            left = make(Node::And, Type::Bool, {left, right});
        }
        return left;
    }

    NodeP notExpr()
    {
        if (isWord("not")) {
            take();
            const FormulaToken& at = peek();
            // Takes in a whole comparison, so "not x = y" means not (x = y); the recursion allows
            // "not not x".
            NodeP inner = notExpr();
            requireType(inner, Type::Bool, at);
            return make(Node::Not, Type::Bool, {inner});
        }
        return comparison();
    }

    NodeP comparison()
    {
        const FormulaToken& leftAt = peek();
        NodeP left = value();
        if (peek().kind == FormulaToken::Op) {
            const FormulaToken& op = take();
            const FormulaToken& rightAt = peek();
            NodeP right = value();
            // Checking the left side is enough to keep conditions out of both, because the right
            // side must then have the same type.
            comparable(left, leftAt);
            if (right->type != left->type)
                fail(rightAt, QStringLiteral("%1 cannot be compared with %2.").arg(typeName(left->type), typeName(right->type)));
            auto n = std::make_shared<Node>();
            n->kind = Node::Compare;
            n->type = Type::Bool;
            n->text = op.text;
            n->args = {left, right};
            return n;
        }
        if (isWord("in")) {
            take();
            comparable(left, leftAt);
            const FormulaToken& lowAt = peek();
            NodeP low = value();
            if (low->type != left->type)
                fail(lowAt, QStringLiteral("%1 is expected here, not %2.").arg(typeName(left->type), typeName(low->type)));
            if (!isWord("to"))
                fail(peek(), QStringLiteral("\"to\" is expected here."));
            take();
            const FormulaToken& highAt = peek();
            NodeP high = value();
            if (high->type != left->type)
                fail(highAt, QStringLiteral("%1 is expected here, not %2.").arg(typeName(left->type), typeName(high->type)));
            return make(Node::InRange, Type::Bool, {left, low, high});
        }
        // With no operator the value goes up with its own type. This lets isnull(...), true or a
        // bracketed condition stand alone; the callers refuse other types where a condition is
        // needed.
        return left;
    }

    void comparable(const NodeP& n, const FormulaToken& at) const
    {
        if (n->type == Type::Bool)
            fail(at, QStringLiteral("a condition cannot be compared."));
    }

    NodeP field(const FormulaToken& t)
    {
        auto n = std::make_shared<Node>();
        n->kind = Node::Field;
        n->column = FieldColumn(t, kWhat);
        // Columns that are not date columns count as text, so comparing one with a bare number is
        // a type error; the number has to be quoted.
        n->type = schema::isDateColumn(n->column) ? Type::Date : Type::Text;
        // Each column is listed once, in the order of first use, including those that appear only
        // inside isnull.
        if (!columns_.contains(n->column))
            columns_ << n->column;
        return n;
    }

    // Takes a plain number token only, so signs and field references are refused. The tokenizer
    // allows at most nine digits, so the value fits the int that QDate takes.
    qint64 dateArgument(const char* what)
    {
        if (peek().kind != FormulaToken::Number)
            fail(peek(), QStringLiteral("the %1 of the date is expected here, as digits.").arg(QLatin1String(what)));
        return take().number;
    }

    NodeP value()
    {
        const FormulaToken& t = peek();
        switch (t.kind) {
        // Brackets leave no node behind: the inner tree is returned with its type, so a bracketed
        // text or date can still be compared.
        case FormulaToken::LParen: {
            take();
            NodeP inner = orExpr();
            expect(FormulaToken::RParen, QStringLiteral("\")\""));
            return inner;
        }
        case FormulaToken::Field: take(); return field(t);
        case FormulaToken::Text: {
            take();
            auto n = std::make_shared<Node>();
            n->kind = Node::TextLit;
            n->type = Type::Text;
            // Folded once here; scalar() folds the record's text the same way, so compare() needs
            // no case rule.
            n->text = t.text.toCaseFolded();
            return n;
        }
        case FormulaToken::Number: {
            take();
            auto n = std::make_shared<Node>();
            n->kind = Node::NumLit;
            n->type = Type::Number;
            n->number = t.number;
            return n;
        }
        case FormulaToken::Word: {
            if (t.text == QLatin1String("date")) {
                take();
                expect(FormulaToken::LParen, QStringLiteral("\"(\""));
                const qint64 y = dateArgument("year");
                expect(FormulaToken::Comma, QStringLiteral("\",\""));
                const qint64 m = dateArgument("month");
                expect(FormulaToken::Comma, QStringLiteral("\",\""));
                const qint64 d = dateArgument("day");
                expect(FormulaToken::RParen, QStringLiteral("\")\""));
                const QDate date(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d));
                // Day and month are checked together with the year: date(2001, 2, 30) fails, and
                // the error points at the word "date".
                if (y < 1 || !date.isValid())
                    fail(t, QStringLiteral("date(%1, %2, %3) is no calendar date.").arg(y).arg(m).arg(d));
                auto n = std::make_shared<Node>();
                n->kind = Node::DateLit;
                n->type = Type::Date;
                n->number = date.toJulianDay();
                return n;
            }
            if (t.text == QLatin1String("isnull")) {
                take();
                expect(FormulaToken::LParen, QStringLiteral("\"(\""));
                if (peek().kind != FormulaToken::Field)
                    fail(peek(), QStringLiteral("a field reference is expected here."));
                NodeP f = field(take());
                expect(FormulaToken::RParen, QStringLiteral("\")\""));
                return make(Node::IsNull, Type::Bool, {f});
            }
            if (t.text == QLatin1String("true") || t.text == QLatin1String("false")) {
                take();
                auto n = std::make_shared<Node>();
                n->kind = Node::BoolLit;
                n->type = Type::Bool;
                n->number = t.text == QLatin1String("true") ? 1 : 0;
                return n;
            }
            fail(t, QStringLiteral("\"%1\" is not understood here.").arg(t.text));
        }
        case FormulaToken::End: fail(t, QStringLiteral("the formula ends too early."));
        default: fail(t, QStringLiteral("a value is expected here."));
        }
    }

    const QList<FormulaToken>& t_;
    qsizetype pos_ = 0;
    QList<int>& columns_;
};

// A value of a date, text or number node for one record; nullopt for a missing value.
struct Scalar {
    bool present = false;
    qint64 number = 0;
    QString text;
};

// Fetches an operand in comparable form: dates as Julian days, texts case-folded. The record must
// have an entry at every column position the formula reads.
Scalar scalar(const Node& n, const ReportRecord& r)
{
    Scalar s;
    switch (n.kind) {
    case Node::Field: {
        const QVariant& v = r[static_cast<size_t>(n.column)];
        if (n.type == Type::Date) {
            if (const auto d = datetest::fromValue(v)) {
                s.present = true;
                s.number = d->toJulianDay();
            }
        } else if (!v.isNull()) {
            s.text = v.toString().toCaseFolded();
            // A text of blanks alone is not trimmed and therefore counts as present.
            s.present = !s.text.isEmpty();
        }
        return s;
    }
    case Node::DateLit:
    case Node::NumLit:
        s.present = true;
        s.number = n.number;
        return s;
    case Node::TextLit:
        s.present = true;
        s.text = n.text;
        return s;
    default: return s;
    }
}

// Only the sign of the result has meaning. Both operands must be present and of type t; dates and
// numbers share the number member.
int compare(Type t, const Scalar& a, const Scalar& b)
{
    if (t == Type::Text)
        return a.text.compare(b.text);
    return a.number < b.number ? -1 : (a.number > b.number ? 1 : 0);
}

// Conditions evaluate to true, false or unknown. An operand that is missing makes a comparison
// unknown instead of false, so that a "not" around it does not turn it into true.
Truth eval(const Node& n, const ReportRecord& r)
{
    switch (n.kind) {
    case Node::BoolLit: return n.number ? Truth::True : Truth::False;
    case Node::IsNull: return scalar(*n.args[0], r).present ? Truth::False : Truth::True;
    case Node::Not: {
        const Truth a = eval(*n.args[0], r);
        return a == Truth::Unknown ? a : (a == Truth::True ? Truth::False : Truth::True);
    }
    case Node::And: {
        const Truth a = eval(*n.args[0], r);
        // False decides an "and" even if the other side is unknown, so the right side is skipped.
        // True with unknown stays unknown.
        if (a == Truth::False)
            return a;
        const Truth b = eval(*n.args[1], r);
        if (b == Truth::False)
            return b;
        return (a == Truth::True && b == Truth::True) ? Truth::True : Truth::Unknown;
    }
    case Node::Or: {
        const Truth a = eval(*n.args[0], r);
        // The mirror of "and": one true side is enough, even beside an unknown one, while false
        // with unknown stays unknown.
        if (a == Truth::True)
            return a;
        const Truth b = eval(*n.args[1], r);
        if (b == Truth::True)
            return b;
        return (a == Truth::False && b == Truth::False) ? Truth::False : Truth::Unknown;
    }
    case Node::Compare: {
        const Scalar a = scalar(*n.args[0], r), b = scalar(*n.args[1], r);
        if (!a.present || !b.present)
            return Truth::Unknown;
        const int c = compare(n.args[0]->type, a, b);
        const QString& op = n.text;
        // The tokenizer produces exactly the six operators tested below, so one of the branches
        // applies.
        bool v = false;
        if (op == QLatin1String("="))
            v = c == 0;
        else if (op == QLatin1String("<>"))
            v = c != 0;
        else if (op == QLatin1String("<"))
            v = c < 0;
        else if (op == QLatin1String("<="))
            v = c <= 0;
        else if (op == QLatin1String(">"))
            v = c > 0;
        else if (op == QLatin1String(">="))
            v = c >= 0;
        return v ? Truth::True : Truth::False;
    }
    case Node::InRange: {
        const Scalar x = scalar(*n.args[0], r), lo = scalar(*n.args[1], r), hi = scalar(*n.args[2], r);
        if (!x.present || !lo.present || !hi.present)
            return Truth::Unknown;
        const Type t = n.args[0]->type;
        // The ends are not swapped: when low is greater than high, the range holds for no value.
        return (compare(t, lo, x) <= 0 && compare(t, x, hi) <= 0) ? Truth::True : Truth::False;
    }
    // Fields and literals are no conditions; the type checks of the parser keep them from being
    // evaluated here.
    default: return Truth::Unknown;
    }
}

} // namespace

Formula Formula::parse(const QString& text)
{
    Formula f;
    // Leaves the root null, which holds() and selectsAll() take as every record, and the column
    // list empty.
    if (text.trimmed().isEmpty())
        return f;
    const QList<FormulaToken> tokens = TokenizeFormula(text, kWhat);
    // The parser fills the column list of f directly while it builds the tree.
    Parser p(tokens, f.columns_);
    f.root_ = p.parseAll();
    return f;
}

bool Formula::holds(const ReportRecord& record) const
{
    // Unknown counts as not selected here; the three values are reduced to two only at this point,
    // after the whole tree is worked out.
    return !root_ || eval(*root_, record) == Truth::True;
}
