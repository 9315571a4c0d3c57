#pragma once
// UTF-8 appended to a buffer in place, byte for byte what QString::toUtf8 gives, for
// the loops that write a value per line or per column and would otherwise make a
// QByteArray for each.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace gedcom {

void appendUtf8(QByteArray& out, QStringView s);

// As appendUtf8, but a lone surrogate keeps its own three bytes instead of becoming '?', so
// that setFromUtf8 gives back exactly the text it was made of: the reader works on bytes,
// and text decoded from UTF-16 may hold such halves.
void appendUtf8Lossless(QByteArray& out, QStringView s);

// `out` becomes the text of `bytes` (UTF-8, or what appendUtf8Lossless made), in the buffer
// it has where that is its own and large enough. The text is empty, not null, for no bytes.
void setFromUtf8(QString& out, QByteArrayView bytes);

} // namespace gedcom
