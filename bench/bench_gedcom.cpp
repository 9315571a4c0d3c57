// GEDCOM import and export: a generated family of 200,000 people (budget: under 2 s each),
// its steps one by one (reading the family, writing the GEDCOM text, mapping a GEDCOM file,
// writing the family file), the pres2020.ged sample, and the mapping of one huge family
// and of many namesakes.
#include "bench/family/BenchRunner.h"
#include "bench/family/FamilyFixture.h"
#include "db/Database.h"
#include "gedcom/FamilyFileWriter.h"
#include "gedcom/GedcomExport.h"
#include "gedcom/GedcomImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <benchmark/benchmark.h>

namespace {

struct Case {
    QString name;
    QString family; // a family file
    QString gedcom; // the same family as GEDCOM 5.5.1
};

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString scratch(const QString& name) { return BenchDir() + QStringLiteral("/scratch-") + name; }

void BM_Export(benchmark::State& state, const Case* c, gedcom::GedcomVersion v)
{
    auto db = Database::OpenDatabase(c->family);
    const QString out = scratch(QStringLiteral("export.ged"));
    for (auto _ : state)
        gedcom::exportGedcomFile(*db, out, v, true);
    QFile::remove(out);
}

void BM_ReadFamily(benchmark::State& state, const Case* c)
{
    auto db = Database::OpenDatabase(c->family);
    for (auto _ : state)
        benchmark::DoNotOptimize(gedcom::readFamilyRows(*db).size());
}

void BM_WriteGedcomText(benchmark::State& state, const Case* c)
{
    auto db = Database::OpenDatabase(c->family);
    const std::vector<gedcom::PersonRow> rows = gedcom::readFamilyRows(*db);
    for (auto _ : state) {
        gedcom::ExportReport r;
        benchmark::DoNotOptimize(gedcom::exportRows(rows, gedcom::GedcomVersion::V551, QString(), r).size());
    }
}

void BM_Import(benchmark::State& state, const Case* c)
{
    const QString out = scratch(QStringLiteral("import.mdb"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(out);
        state.ResumeTiming();
        gedcom::importGedcomFile(c->gedcom, out);
    }
    QFile::remove(out);
}

void BM_MapGedcom(benchmark::State& state, const Case* c)
{
    const QByteArray bytes = readAll(c->gedcom);
    for (auto _ : state)
        benchmark::DoNotOptimize(gedcom::mapGedcom(bytes).rows.size());
}

void BM_WriteFamilyFile(benchmark::State& state, const Case* c)
{
    const gedcom::MappedFamily m = gedcom::mapGedcom(readAll(c->gedcom));
    const QString out = scratch(QStringLiteral("write.mdb"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(out);
        state.ResumeTiming();
        gedcom::writeFamilyFile(m.rows, out, {});
    }
    QFile::remove(out);
}

// Shapes that cost the mapping more than their size: one family of `count` children, and
// `count` people of one name. Both must stay linear.
QByteArray oneFamilyOf(int count)
{
    QByteArray f("0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n0 @H@ INDI\n1 NAME Hans /Berg/\n0 @W@ INDI\n1 NAME Wilma /Berg/\n");
    QByteArray fam("0 @F1@ FAM\n1 HUSB @H@\n1 WIFE @W@\n");
    for (int k = 1; k <= count; ++k) {
        f += "0 @C" + QByteArray::number(k) + "@ INDI\n1 NAME Child" + QByteArray::number(k) + " /Berg/\n1 FAMC @F1@\n";
        fam += "1 CHIL @C" + QByteArray::number(k) + "@\n";
    }
    return f + fam + "0 TRLR\n";
}

QByteArray namesakes(int count)
{
    QByteArray f("0 HEAD\n1 GEDC\n2 VERS 5.5.1\n1 CHAR UTF-8\n");
    for (int k = 1; k <= count; ++k)
        f += "0 @I" + QByteArray::number(k) + "@ INDI\n1 NAME John /Smith/\n";
    return f + "0 TRLR\n";
}

void BM_MapShape(benchmark::State& state, QByteArray (*make)(int), int count)
{
    const QByteArray bytes = make(count);
    for (auto _ : state)
        benchmark::DoNotOptimize(gedcom::mapGedcom(bytes).rows.size());
}

void registerCase(const Case* c)
{
    const std::string n = c->name.toStdString();
    auto reg = [&](const std::string& what, auto fn, auto... args) {
        benchmark::RegisterBenchmark((what + "/" + n).c_str(), fn, c, args...)->Unit(benchmark::kMillisecond)->Iterations(1);
    };
    reg("Import", BM_Import);
    reg("Import/map", BM_MapGedcom);
    reg("Import/write", BM_WriteFamilyFile);
    reg("Export/5.5.1", BM_Export, gedcom::GedcomVersion::V551);
    reg("Export/7.0", BM_Export, gedcom::GedcomVersion::V70);
    reg("Export/read", BM_ReadFamily);
    reg("Export/text", BM_WriteGedcomText);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QDir().mkpath(BenchDir());
    std::vector<std::unique_ptr<Case>> cases;

    // The generated family, and the same family as GEDCOM for the import.
    auto big = std::make_unique<Case>();
    big->name = QStringLiteral("200000");
    big->family = FamilyFixture(200000);
    big->gedcom = scratch(QStringLiteral("family-200000.ged"));
    {
        auto db = Database::OpenDatabase(big->family);
        gedcom::exportGedcomFile(*db, big->gedcom, gedcom::GedcomVersion::V551, true);
    }
    cases.push_back(std::move(big));

    // The sample as other programs wrote it, and its family file.
    auto pres = std::make_unique<Case>();
    pres->name = QStringLiteral("pres2020");
    pres->gedcom = QStringLiteral(LINEARY_FIXTURE_DIR) + QStringLiteral("/gedcom/samples/pres2020.ged");
    pres->family = scratch(QStringLiteral("pres2020.mdb"));
    QFile::remove(pres->family);
    gedcom::importGedcomFile(pres->gedcom, pres->family);
    cases.push_back(std::move(pres));

    for (const auto& c : cases)
        registerCase(c.get());
    for (int count : {1000, 10000}) {
        benchmark::RegisterBenchmark(("Import/map/one-family/" + std::to_string(count)).c_str(), BM_MapShape, &oneFamilyOf, count)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("Import/map/namesakes/" + std::to_string(count * 2)).c_str(), BM_MapShape, &namesakes, count * 2)
            ->Unit(benchmark::kMillisecond);
    }
    const int rc = RunBenchmarks(argc, argv);
    QFile::remove(scratch(QStringLiteral("family-200000.ged")));
    QFile::remove(scratch(QStringLiteral("pres2020.mdb")));
    return rc;
}
