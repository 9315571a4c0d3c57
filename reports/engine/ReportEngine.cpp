/*
 * Holds a report's settings and, on setAction(1), turns them into one run: check the inputs, read
 * the template, parse the formula and sort fields, select the records and hand them to the
 * renderer. The setters store what they are given unchecked, so they may come in any order and a
 * bad value first shows as a ReportError from produce(). Test mode is a pair of globals shared by
 * all engines; it logs settings by role and can divert a preview to a PDF.
 */
#include "reports/engine/ReportEngine.h"

#include "platform/core/ProgramDir.h"
#include "reports/engine/ReportError.h"

#include <QFileInfo>
#include <QScopeGuard>

namespace {

bool g_testMode = false;
QString g_previewPdf;

void note(const QString& role, const QVariant& value)
{
    if (g_testMode)
        reportengine_test::log().append({role, value});
}

} // namespace

namespace reportengine_test {
void enable(const QString& pdfPath)
{
    g_testMode = true;
    g_previewPdf = pdfPath;
}
void disable()
{
    g_testMode = false;
    g_previewPdf.clear();
}
QList<Setting>& log()
{
    // Built on first use and shared by every engine; it survives disable(), so a test can still
    // read it until clear() empties it.
    static QList<Setting> l;
    return l;
}
void clear() { log().clear(); }
} // namespace reportengine_test

QString FindReportTemplate(const QString& name)
{
    // A bare name lives in the program directory; a name with a folder is taken as given.
    if (!name.contains(QLatin1Char('/')))
        return ProgramFile(name);
    return name;
}

ReportEngine::ReportEngine(std::unique_ptr<ReportRenderer> renderer) : renderer_(std::move(renderer)) {}
ReportEngine::~ReportEngine() = default;

void ReportEngine::setRenderer(std::unique_ptr<ReportRenderer> renderer) { renderer_ = std::move(renderer); }

void ReportEngine::setDestination(int destination)
{
    note(QStringLiteral("Destination"), destination);
    destination_ = destination;
}

void ReportEngine::setDataFile(int index, const QString& path)
{
    note(QStringLiteral("DataFile%1").arg(index), path);
    dataFiles_[index] = path;
}

void ReportEngine::setTemplateFile(const QString& name)
{
    note(QStringLiteral("TemplateFile"), name);
    template_ = name;
}

void ReportEngine::setSortField(int index, const QString& field)
{
    note(QStringLiteral("SortField%1").arg(index), field);
    // Dropping the entry keeps produce() from parsing an empty text as a sort key.
    if (field.isEmpty())
        sortFields_.remove(index);
    else
        sortFields_[index] = field;
}

void ReportEngine::setSelectionFormula(const QString& formula)
{
    note(QStringLiteral("SelectionFormula"), formula);
    formula_ = formula;
}

void ReportEngine::setOutputFile(const QString& path)
{
    note(QStringLiteral("OutputFile"), path);
    output_ = path;
}

void ReportEngine::setAction(int action)
{
    note(QStringLiteral("Action"), action);
    // Other actions are logged but change nothing, not even the last error or the page count.
    if (action != 1)
        return;
    try {
        pages_ = produce();
        lastError_.clear();
    } catch (const ReportError& e) {
        // A failed run must not leave the page count of an earlier one.
        pages_ = 0;
        lastError_ = e.text();
        throw;
    }
}

int ReportEngine::produce()
{
    // Copies, so that the test diversion below leaves the caller's settings as they were.
    int destination = destination_;
    QString output = output_;
    if (g_testMode && destination == ToWindow && !g_previewPdf.isEmpty()) {
        destination = ToFile;
        output = g_previewPdf;
    }
    if (destination != ToWindow && destination != ToPrinter && destination != ToFile)
        throw ReportError(QStringLiteral("There is no report destination %1.").arg(destination));
    if (destination == ToFile && output.isEmpty())
        throw ReportError(QStringLiteral("No output file is given for the report."));

    // Check the inputs before anything is read, so that a mistake costs nothing.
    if (template_.isEmpty())
        throw ReportError(QStringLiteral("No report template is given."));
    const QString templatePath = FindReportTemplate(template_);
    if (!QFileInfo::exists(templatePath)) {
        if (!template_.contains(QLatin1Char('/')))
            throw ReportError(QStringLiteral("Cannot find the report template \"%1\" in the program folder %2.")
                                  .arg(template_, ProgramDirectory()));
        throw ReportError(QStringLiteral("Cannot find the report template \"%1\".").arg(template_));
    }
    const ReportTemplate layout = ReportTemplate::read(templatePath, template_);
    const Formula formula = Formula::parse(formula_);
    QList<SortKey> order;
    // QMap iterates by ascending index, so fields set as 2 and then 0 still apply as 0, 2.
    for (auto it = sortFields_.cbegin(); it != sortFields_.cend(); ++it)
        order << ParseSortKey(it.value(), QStringLiteral("Error in sort field %1").arg(it.key()));
    order << layout.order;

    ReportSource source(dataFiles_.value(0));
    // Declared after the source, so runEnded() is called while the source still exists, on success
    // and on every failure from here on; the checks above fail without it.
    const auto ended = qScopeGuard([this] {
        if (renderer_)
            renderer_->runEnded();
    });
    const ReportProgress progress = [this](ReportPhase phase, qsizetype done, qsizetype total) {
        return !renderer_ || renderer_->progress(phase, done, total);
    };
    const std::vector<qint64>& records = source.select(formula, order, progress);
    if (!renderer_)
        throw ReportError(QStringLiteral("This program cannot show or print reports."));
    // The run holds references to layout, source and records, so a renderer must not keep it after
    // render() returns.
    const ReportRun run{layout, source, records, QFileInfo(source.path()).fileName(), QDate::currentDate(), destination, output};
    return renderer_->render(run);
}
