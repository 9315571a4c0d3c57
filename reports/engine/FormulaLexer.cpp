/*
 * Cuts a formula string into tokens in one pass from left to right and resolves field references
 * to column positions. The tokenizer knows no grammar: it settles where each token ends and leaves
 * their order to the parser. FieldColumn is a separate, later step on a Field token, so an unknown
 * field is reported only when the parser reaches it. Errors are thrown as ReportError with the
 * position counted from 1.
 */
#include "reports/engine/FormulaLexer.h"

#include "db/Schema.h"
#include "reports/engine/ReportError.h"

QString FormulaErrorText(const QString& what, int position, const QString& message)
{
    // The message goes in last, so a percent sign in text quoted from the formula is not taken for
    // a placeholder.
    return QStringLiteral("%1 at character %2: %3").arg(what).arg(position).arg(message);
}

QList<FormulaToken> TokenizeFormula(const QString& s, const QString& what)
{
    QList<FormulaToken> out;
    int i = 0;
    const int n = static_cast<int>(s.size());
    // Takes the index counted from 0 and adds the 1. It always throws, so the code after a call
    // can rely on the condition tested.
    auto fail = [&](int at, const QString& m) { throw ReportError(FormulaErrorText(what, at + 1, m)); };
    while (i < n) {
        const QChar c = s[i];
        if (c.isSpace()) {
            ++i;
            continue;
        }
        FormulaToken t;
        t.position = i + 1;
        if (c == QLatin1Char('{')) {
            const int close = static_cast<int>(s.indexOf(QLatin1Char('}'), i + 1));
            if (close < 0)
                fail(i, QStringLiteral("the field reference is not closed with \"}\"."));
            t.kind = FormulaToken::Field;
            // Everything up to the first closing brace belongs to the reference; blanks inside the
            // braces are dropped, so "{ Individual.Name }" works too.
            t.text = s.mid(i + 1, close - i - 1).trimmed();
            i = close + 1;
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            int j = i;
            while (j < n && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_')))
                ++j;
            t.kind = FormulaToken::Word;
            // Lower case here is what lets the parser compare keywords with plain equality.
            t.text = s.mid(i, j - i).toLower();
            i = j;
        } else if (c.isDigit()) {
            int j = i;
            while (j < n && s[j].isDigit())
                ++j;
            // The longest number, 999999999, still fits a 32-bit int, which the date arguments of
            // the parser depend on.
            if (j - i > 9)
                fail(i, QStringLiteral("the number is too long."));
            t.kind = FormulaToken::Number;
            t.text = s.mid(i, j - i);
            t.number = t.text.toLongLong();
            i = j;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // Only the same kind of quote closes the text, so an apostrophe may stand inside
            // double quotes. There is no escape sign.
            const int close = static_cast<int>(s.indexOf(c, i + 1));
            if (close < 0)
                fail(i, QStringLiteral("the text is not closed with %1.").arg(c));
            t.kind = FormulaToken::Text;
            t.text = s.mid(i + 1, close - i - 1);
            i = close + 1;
        } else if (c == QLatin1Char('(')) {
            t.kind = FormulaToken::LParen;
            ++i;
        } else if (c == QLatin1Char(')')) {
            t.kind = FormulaToken::RParen;
            ++i;
        } else if (c == QLatin1Char(',')) {
            t.kind = FormulaToken::Comma;
            ++i;
        } else if (c == QLatin1Char('+') || c == QLatin1Char('-')) {
            // A sign is a token of its own, never part of a number; the selection formula has no
            // place for it.
            t.kind = FormulaToken::Sign;
            t.text = QString(c);
            ++i;
        } else if (c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('=')) {
            t.kind = FormulaToken::Op;
            QString op(c);
            if (i + 1 < n) {
                const QChar d = s[i + 1];
                // Joins only "<=", "<>" and ">=", and only without a blank between; "=<" becomes
                // two tokens.
                if ((c == QLatin1Char('<') && (d == QLatin1Char('=') || d == QLatin1Char('>')))
                    || (c == QLatin1Char('>') && d == QLatin1Char('=')))
                    op += d;
            }
            t.text = op;
            i += static_cast<int>(op.size());
        } else {
            fail(i, QStringLiteral("\"%1\" is not understood here.").arg(c));
        }
        out << t;
    }
    // The End token, the default kind, closes every list, even for empty text. For a text of 3
    // characters it stands at position 4.
    FormulaToken end;
    end.position = n + 1;
    out << end;
    return out;
}

int FieldColumn(const FormulaToken& t, const QString& what)
{
    const QString inner = t.text;
    const int dot = static_cast<int>(inner.indexOf(QLatin1Char('.')));
    // Without a dot the table name is empty and the reference is refused just below.
    const QString table = dot < 0 ? QString() : inner.left(dot).trimmed();
    const QString field = dot < 0 ? inner : inner.mid(dot + 1).trimmed();
    if (table.compare(QLatin1String("Individual"), Qt::CaseInsensitive) != 0)
        throw ReportError(FormulaErrorText(what, t.position,
                                           QStringLiteral("{%1} is no field of the table Individual.").arg(inner)));
    for (int p = 0; p < schema::ColumnCount; ++p)
        if (schema::columnName(p).compare(field, Qt::CaseInsensitive) == 0)
            return p;
    throw ReportError(FormulaErrorText(what, t.position, QStringLiteral("the table Individual has no field %1.").arg(field)));
}
