// Writes the empty template family file that every new family is copied from.
#include "db/Database.h"
#include "db/DbError.h"

#include <QFile>
#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_template OUT\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString tmp = out + QStringLiteral(".tmp");
    QFile::remove(tmp);
    try {
        Database::CreateDatabase(tmp)->Close();
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
    QFile::remove(out);
    return QFile::rename(tmp, out) ? 0 : 1;
}
