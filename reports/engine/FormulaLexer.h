#pragma once
// Tokens of the report formula language: field references {Table.Field}, names
// (keywords and functions), numbers, quoted texts, operators and punctuation. Positions
// are 1-based characters, as error texts give them.
#include <QList>
#include <QString>

struct FormulaToken {
    enum Kind {
        End,
        Field,
        Word,
        Number,
        Text,
        Op,
        LParen,
        RParen,
        Comma,
        Sign
    };
    Kind kind = End;
    QString text; // the field's inner text, the word (lower case), the text's value, the operator
    qint64 number = 0;
    int position = 1;
};

// Splits `source`. Throws ReportError "<what> at character N: ..." when a character
// cannot start a token or a reference or text is not closed. `what` names the string in
// the error text ("Error in the selection formula").
QList<FormulaToken> TokenizeFormula(const QString& source, const QString& what);

// "<what> at character N: <message>"
QString FormulaErrorText(const QString& what, int position, const QString& message);

// The column position a field reference "Individual.Field" names (field name compared
// ignoring letter case), or throws ReportError saying where.
int FieldColumn(const FormulaToken& fieldToken, const QString& what);
