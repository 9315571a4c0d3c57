#pragma once
// Files written whole or not at all. The bytes go to a temporary file beside the target,
// made afresh under a name nobody can guess (so nothing planted there is written through),
// synced to disk and renamed over the target once complete: a full disk, a kill or a crash
// leaves the target as it was. Failures are told in the system's words ("No space left on
// device"), never as a bare "cannot be written".
#include <QByteArray>
#include <QString>

namespace wholefile {

struct Temporary {
    int fd = -1;
    QString path;
};

// Makes the temporary file for `target`: ".NAME.PID.RANDOM.part" in its folder. First
// removes those a process that is gone left there for the same target. False with the
// reason in `error` when the folder does not take a new file.
bool createTemporary(const QString& target, Temporary& t, QString& error);

// Writes every byte of `bytes` to `fd`; false with the reason in `error`.
bool writeAll(int fd, const QByteArray& bytes, QString& error);

// Syncs and closes the temporary file and renames it to `target`.
bool finish(Temporary& t, const QString& target, QString& error);

// Closes and removes a temporary file that is not wanted any more; nothing when there is none.
void discard(Temporary& t);

// The start of replace() for bytes written a part at a time (writeAll, then finish to
// `real`, or discard): the temporary file for `target`, whose real path (a link followed)
// is `real`, with the permissions of the file it replaces.
bool beginReplace(const QString& target, Temporary& t, QString& real, QString& error);

// `bytes` as the file `target`, replacing it if it exists (a link is followed, and the file
// it names keeps its permissions). False with the reason in `error`; `target` is unchanged then.
bool replace(const QString& target, const QByteArray& bytes, QString& error);

} // namespace wholefile
