#pragma once
// The family file as the report engine reads it: a read-only store of its own, so that a
// report can be made while the main window has the same file open.
#include "reports/engine/Formula.h"
#include "reports/engine/ReportProgress.h"
#include "reports/engine/ReportRecord.h"
#include "reports/engine/SortOrder.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

class RecordStore;

class ReportSource {
public:
    // Throws ReportError when the file is missing or no family file.
    explicit ReportSource(const QString& path);
    ~ReportSource();
    ReportSource(const ReportSource&) = delete;
    ReportSource& operator=(const ReportSource&) = delete;

    const QString& path() const { return path_; }

    // The records for which `formula` holds, ordered by `order` and then by their place in
    // the file, as record ids; kept until the next selection. Tells `progress` how far it
    // got and stops with ReportError::cancelled() when it answers false.
    const std::vector<qint64>& select(const Formula& formula, const QList<SortKey>& order, const ReportProgress& progress = {});
    // Every column the file has, by position (missing columns read as Null), of the record
    // at `place` in the last selection. The records are read a batch at a time, in the
    // selection's order, so the file is never held between calls.
    ReportRecord fetchAt(qsizetype place);
    // The same for any record, read by itself.
    ReportRecord fetch(qint64 id);

private:
    // Records read together, in one short read of the file.
    static constexpr qsizetype kBatch = 256;

    [[noreturn]] void cannotRead(const QString& why) const;
    void readBatch(const std::vector<qint64>& ids, const std::function<void(qsizetype, ReportRecord&&)>& take);
    QString path_;
    std::unique_ptr<RecordStore> store_;
    QList<int> fetchColumns_;
    // The last selection in report order, and the records of the batch read last (from
    // place batchFrom_ on).
    std::vector<qint64> selected_;
    qsizetype batchFrom_ = -1;
    std::vector<ReportRecord> batch_;
};
