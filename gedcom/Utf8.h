#pragma once
// UTF-8 appended to a buffer in place, byte for byte what QString::toUtf8 gives, for
// the loops that write a value per line or per column and would otherwise make a
// QByteArray for each.
#include <QByteArray>
#include <QStringView>

namespace gedcom {

void appendUtf8(QByteArray& out, QStringView s);

} // namespace gedcom
