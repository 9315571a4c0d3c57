#pragma once
// Letter case folded for every alphabet (Müller = müller = MÜLLER), as the name index holds
// names. One definition for the program's connections and for the loadable extension that
// lets other SQLite tools write a family file, so both put the same keys into the index.
#include <QByteArray>
#include <QByteArrayView>

QByteArray FoldNameUtf8(QByteArrayView utf8);
