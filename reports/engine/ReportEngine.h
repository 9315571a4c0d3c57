#pragma once
// The report engine a report dialog drives: settings by role, then the action that
// produces the report. It reads the data file itself, selects and orders the records by
// the formula and the sort fields, and hands the run to its renderer, which lays the
// pages out and sends them to the destination.
#include "reports/engine/ReportProgress.h"
#include "reports/engine/ReportSource.h"
#include "reports/engine/ReportTemplate.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

// Everything a renderer needs for one report.
struct ReportRun {
    const ReportTemplate& layout;
    ReportSource& source;
    const std::vector<qint64>& records; // selected, in report order
    QString familyFileName;             // the data file's name, for the heading
    QDate printed;
    int destination;
    QString outputFile; // the file destination's PDF
};

class ReportRenderer {
public:
    virtual ~ReportRenderer() = default;
    // How far a run has got, from the reading of the family on (see ReportProgress.h);
    // false stops it. The renderer's own steps (laying out, writing, printing) come here too.
    virtual bool progress(ReportPhase, qsizetype, qsizetype) { return true; }
    // Produces the pages; returns how many. Throws ReportError on failure, and
    // ReportError::cancelled() when progress() said stop.
    virtual int render(const ReportRun& run) = 0;
    // The run is over, done or not: whatever shows its progress goes away.
    virtual void runEnded() {}
};

class ReportEngine {
public:
    enum Destination {
        ToWindow = 0,
        ToPrinter = 1,
        ToFile = 2
    };

    explicit ReportEngine(std::unique_ptr<ReportRenderer> renderer = nullptr);
    ~ReportEngine();
    void setRenderer(std::unique_ptr<ReportRenderer> renderer);

    // The setting with dispatch id 24: where the report goes.
    void setDestination(int destination);
    // Data file `index` (only 0 is used): the family file the report reads.
    void setDataFile(int index, const QString& path);
    // The template, found by a bare name in the program directory, else as a path.
    void setTemplateFile(const QString& name);
    // Sort field `index`: "+{Individual.Field}" or "-{Individual.Field}"; fields apply in
    // index order, before the template's own order. An empty text removes the field.
    void setSortField(int index, const QString& field);
    void setSelectionFormula(const QString& formula);
    // The PDF the file destination writes.
    void setOutputFile(const QString& path);
    // 1 produces the report now. On failure lastErrorText() says why and ReportError is
    // thrown, carrying the same text.
    void setAction(int action);

    int destination() const { return destination_; }
    QString dataFile(int index) const { return dataFiles_.value(index); }
    const QString& templateFile() const { return template_; }
    QString sortField(int index) const { return sortFields_.value(index); }
    const QString& selectionFormula() const { return formula_; }
    const QString& outputFile() const { return output_; }
    const QString& lastErrorText() const { return lastError_; }
    int pagesProduced() const { return pages_; }

private:
    int produce();
    std::unique_ptr<ReportRenderer> renderer_;
    int destination_ = ToWindow;
    QMap<int, QString> dataFiles_;
    QString template_;
    QMap<int, QString> sortFields_;
    QString formula_;
    QString output_;
    QString lastError_;
    int pages_ = 0;
};

// Where a bare template name is looked for: the program directory.
QString FindReportTemplate(const QString& name);

namespace reportengine_test {

// What a caller set, in the order it set it: role ("Destination", "DataFile0",
// "TemplateFile", "SortField0", "SelectionFormula", "OutputFile", "Action") and value.
struct Setting {
    QString role;
    QVariant value;
};

// While enabled, every engine logs its settings, and a report meant for the preview
// window is written to `pdfPath` instead (when it is not empty).
void enable(const QString& pdfPath = QString());
void disable();
QList<Setting>& log();
void clear();

} // namespace reportengine_test
