#pragma once
// A file a painting subcommand writes. It is written under a temporary name beside the
// target and renamed over it only when complete, so a failed or interrupted run leaves
// no half-written file and replaces nothing; Ctrl+C, SIGTERM and SIGHUP remove the
// temporary file at once.
#include "platform/core/WholeFile.h"

#include <QByteArray>
#include <QString>

namespace cli {

class OutputFile {
public:
    explicit OutputFile(const QString& target);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Whether the target may be written: its folder exists, it is not the file `input`
    // the work reads, and it does not exist yet unless `force`. Then makes the temporary
    // file (see wholefile::createTemporary). Otherwise `error` says why.
    bool prepare(bool force, const QString& input, QString& error);
    // Where a writer that opens the file by name writes.
    const QString& temporaryPath() const { return temporary_.path; }
    // Writes the whole output into the temporary file; false with `error` set when that failed.
    bool write(const QByteArray& bytes, QString& error);
    // Puts the written file in place of the target; false with `error` set when that failed.
    bool commit(QString& error);

private:
    QString cannotWrite(const QString& why) const;

    QString target_;
    wholefile::Temporary temporary_;
    bool force_ = false;
    bool armed_ = false;
};

} // namespace cli
