#include "platform/core/FamilyFileCopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QString cannot(const QString& path, const char* what, const QString& reason)
{
    return QStringLiteral("%1 cannot be %2: %3").arg(QDir::toNativeSeparators(path), QLatin1String(what), reason);
}

} // namespace

QString CopyFamilyFile(const QString& from, const QString& to)
{
    if (QFileInfo(from).isDir())
        return cannot(from, "read", QStringLiteral("it is a folder"));
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return cannot(from, "read", in.errorString());
    // The copy is written beside the target and renamed over it when complete.
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly))
        return cannot(to, "written", out.errorString());
    QByteArray chunk;
    while (!in.atEnd()) {
        chunk = in.read(1 << 20);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            out.cancelWriting();
            return cannot(from, "read", in.errorString());
        }
        // A full disk first takes part of a chunk without complaint; only writing the rest
        // brings the system's reason ("No space left on device") instead of none.
        for (qint64 done = 0; done < chunk.size();) {
            const qint64 n = out.write(chunk.constData() + done, chunk.size() - done);
            if (n <= 0) {
                const QString why = out.errorString();
                out.cancelWriting();
                return cannot(to, "written", why);
            }
            done += n;
        }
    }
    // QSaveFile::commit puts the file in place even when writing out its last buffered bytes
    // fails (a disk that fills up right at the end): the copy would lack its tail and the
    // caller would delete the source. So the tail is written out, and checked, first.
    if (!out.flush() || out.error() != QFileDevice::NoError) {
        const QString why = out.errorString();
        out.cancelWriting();
        return cannot(to, "written", why);
    }
    if (!out.commit())
        return cannot(to, "written", out.errorString());
    return {};
}
