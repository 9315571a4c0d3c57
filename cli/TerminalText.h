#pragma once
// Text of a family file on its way to a terminal. A name or a remark may hold control
// characters: printed raw, escape sequences among them retitle the terminal, clear the
// screen or rewrite what was printed before. On a terminal they are shown as escapes;
// into a pipe or a file the text goes as stored.
#include <QString>

namespace cli {

// `text` with every control character (C0 but the line break, DEL, C1) written as an
// escape: \t, \r, \n (unless `keepLineBreaks`), \xHH below U+0080, \u00HH above.
QString escapeControls(const QString& text, bool keepLineBreaks = false);

// A value of a JSON document: quoted, with quotes, backslashes and every control
// character escaped, so that the document is valid and harmless on a terminal too.
QString jsonString(const QString& text);

} // namespace cli
