/*
 * Turns the text of sort keys into SortKey values by reading the formula lexer's tokens from left
 * to right. ParseSortKey takes exactly one key and ParseSortList a comma-separated list; both
 * drive a KeyParser, whose position only moves forward. The first token that does not fit raises a
 * ReportError, so a caller gets a full result or none.
 */
#include "reports/engine/SortOrder.h"

#include "db/Schema.h"
#include "reports/engine/FormulaLexer.h"
#include "reports/engine/ReportError.h"

namespace {

class KeyParser {
public:
    KeyParser(const QString& text, const QString& what) : what_(what),
                                                          t_(TokenizeFormula(text, what)) {}

    SortKey key()
    {
        SortKey k;
        if (peek().kind != FormulaToken::Sign)
            fail(peek(), QStringLiteral("\"+\" (ascending) or \"-\" (descending) is expected here."));
        k.descending = take().text == QLatin1String("-");
        if (peek().kind == FormulaToken::Word) {
            const FormulaToken& w = take();
            if (w.text == QLatin1String("month"))
                k.part = SortKey::Month;
            else if (w.text == QLatin1String("day"))
                k.part = SortKey::Day;
            else if (w.text == QLatin1String("year"))
                k.part = SortKey::Year;
            else
                fail(w, QStringLiteral("\"%1\" is not understood here.").arg(w.text));
            expect(FormulaToken::LParen, QStringLiteral("\"(\""));
            // The reference points into t_, which does not change after construction, so it still
            // gives the field's position for the error below once fieldColumn() has moved on.
            const FormulaToken& f = peek();
            k.column = fieldColumn();
            if (!schema::isDateColumn(k.column))
                fail(f, QStringLiteral("%1 needs a date field.").arg(w.text));
            expect(FormulaToken::RParen, QStringLiteral("\")\""));
        } else {
            k.column = fieldColumn();
        }
        return k;
    }

    bool atEnd() const { return peek().kind == FormulaToken::End; }
    void comma() { expect(FormulaToken::Comma, QStringLiteral("\",\"")); }
    void end()
    {
        if (!atEnd())
            fail(peek(), QStringLiteral("the sort field should end here."));
    }

private:
    const FormulaToken& peek() const { return t_[pos_]; }
    // Stays on the last token instead of running past the list, so peek() remains valid after it.
    const FormulaToken& take() { return t_[pos_ < t_.size() - 1 ? pos_++ : pos_]; }
    [[noreturn]] void fail(const FormulaToken& at, const QString& m) const
    {
        throw ReportError(FormulaErrorText(what_, at.position, m));
    }
    void expect(FormulaToken::Kind k, const QString& what)
    {
        if (peek().kind != k)
            fail(peek(), QStringLiteral("%1 is expected here.").arg(what));
        take();
    }
    int fieldColumn()
    {
        if (peek().kind != FormulaToken::Field)
            fail(peek(), QStringLiteral("a field reference such as {Individual.Name} is expected here."));
        return FieldColumn(take(), what_);
    }

    QString what_;
    QList<FormulaToken> t_;
    qsizetype pos_ = 0;
};

} // namespace

SortKey ParseSortKey(const QString& text, const QString& what)
{
    KeyParser p(text, what);
    SortKey k = p.key();
    p.end();
    return k;
}

QList<SortKey> ParseSortList(const QString& text, const QString& what)
{
    QList<SortKey> out;
    // Blank text means no keys, but a trailing comma is an error, because key() then finds no
    // sign.
    if (text.trimmed().isEmpty())
        return out;
    KeyParser p(text, what);
    out << p.key();
    // "+{Individual.Name}, -year({Individual.BirthDay})" gives two keys: the whole name ascending,
    // then the year descending.
    while (!p.atEnd()) {
        p.comma();
        out << p.key();
    }
    return out;
}
