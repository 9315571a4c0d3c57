#include "chart/ChartModel.h"

#include "chart/ChartColourValues.h"
#include "db/NameLookups.h"
#include "db/Recordset.h"
#include "db/Schema.h"

#include <exception>

using chart::BoxId;

namespace {

// Puts the current record back when a lookup walk ends, also when the record store
// failed half way, so that the main window's individual stays current.
class BookmarkKeeper {
public:
    explicit BookmarkKeeper(Recordset& rs) : rs_(rs),
                                             saved_(rs.Bookmark()) {}
    ~BookmarkKeeper() noexcept(false)
    {
        if (std::uncaught_exceptions() > uncaught_) {
            try {
                rs_.setBookmark(saved_);
            } catch (...) {
                // The first error is the one the user is told about.
            }
            return;
        }
        rs_.setBookmark(saved_);
    }
    BookmarkKeeper(const BookmarkKeeper&) = delete;
    BookmarkKeeper& operator=(const BookmarkKeeper&) = delete;

private:
    Recordset& rs_;
    QVariant saved_;
    int uncaught_ = std::uncaught_exceptions();
};

// Only the exact texts "Male" and "Female" colour a box; anything else leaves it as it was.
void colourBySex(ChartBox& box, const QVariant& sex)
{
    if (sex.isNull())
        return;
    const QString s = sex.toString();
    if (s == QLatin1String("Male"))
        box.ForeColor = chartcolour::Male;
    else if (s == QLatin1String("Female"))
        box.ForeColor = chartcolour::Female;
}

} // namespace

ChartModel::ChartModel()
{
    for (const chart::BoxLayout& l : chart::boxLayouts()) {
        ChartBox& b = box(l.id);
        b.ForeColor = chartcolour::WindowText;
        b.BackColor = chartcolour::WindowBackground;
    }
    // Ancestors are coloured by their place in the tree: fathers' side blue, mothers' red.
    for (int n = 1; n <= 8; ++n)
        tD(n).ForeColor = (n % 2 == 1) ? chartcolour::Male : chartcolour::Female;
    for (int n = 1; n <= 4; ++n)
        tB(n).ForeColor = (n % 2 == 1) ? chartcolour::Male : chartcolour::Female;
    tA1().ForeColor = chartcolour::Male;
    tA2().ForeColor = chartcolour::Female;
    tA2().BackColor = chartcolour::White;
    tS0().ForeColor = chartcolour::Male;
    tS0().BackColor = chartcolour::White;
}

void ChartModel::LoadChart(Recordset& rs, const QString& TheIndividual)
{
    tS0().Text = TheIndividual;
    Label1 = tS0().Text + QStringLiteral("'s Kin Chart");
    colourBySex(tS0(), rs.field(schema::Sex));

    // The groups hold no gaps, so the first Null slot ends each row; an empty text does not.
    for (qint16 k = 0; k < chart::SiblingBoxes; ++k) {
        if (rs.field(schema::Sibling1 + k).isNull())
            break;
        AddSWC(rs, schema::Sibling1, k, tS(k));
    }
    for (qint16 k = 0; k < chart::ChildBoxes; ++k) {
        if (rs.field(schema::Child1 + k).isNull())
            break;
        AddSWC(rs, schema::Child1, k, tC(k));
    }
    for (qint16 k = 0; k < chart::SpouseBoxes; ++k) {
        if (rs.field(schema::Spouse1 + k).isNull())
            break;
        AddSWC(rs, schema::Spouse1, k, tW(k));
    }
    AddParents(rs, tA1(), tA2());

    {
        // Each pair comes from the record of the person in the box below it.
        BookmarkKeeper keep(rs);
        if (FindIndividual(rs, tA1().Text))
            AddParents(rs, tB(1), tB(2));
        if (FindIndividual(rs, tA2().Text))
            AddParents(rs, tB(3), tB(4));
        for (int n = 1; n <= 4; ++n)
            if (FindIndividual(rs, tB(n).Text))
                AddParents(rs, tD(2 * n - 1), tD(2 * n));
    }

    for (const chart::BoxLayout& l : chart::boxLayouts()) {
        ChartBox& b = box(l.id);
        if (l.kind != chart::BoxKind::Centre && b.Text.isEmpty())
            b.BackColor = chartcolour::EmptyBox;
    }
}

void ChartModel::AddParents(Recordset& rs, ChartBox& bFather, ChartBox& bMother)
{
    const QVariant father = rs.field(schema::Father);
    if (!father.isNull())
        bFather.Text = father.toString();
    const QVariant mother = rs.field(schema::Mother);
    if (!mother.isNull())
        bMother.Text = mother.toString();
}

void ChartModel::AddSWC(Recordset& rs, qint16 Position, qint16 Count, ChartBox& SWCBox)
{
    SWCBox.Text = rs.field(Position + Count).toString();
    BookmarkKeeper keep(rs);
    if (FindIndividual(rs, SWCBox.Text))
        colourBySex(SWCBox, rs.field(schema::Sex));
}

void ChartModel::RestChart()
{
    for (const chart::BoxLayout& l : chart::boxLayouts()) {
        if (l.kind == chart::BoxKind::Centre)
            continue;
        ChartBox& b = box(l.id);
        b.Text.clear();
        b.BackColor = chartcolour::WindowBackground;
    }
}

bool ChartModel::SeeThis(Recordset& rs, const QString& ThisName)
{
    if (ThisName.isEmpty())
        return false;
    BookmarkKeeper keep(rs);
    if (!FindIndividual(rs, ThisName))
        return false;
    RestChart();
    LoadChart(rs, ThisName);
    return true;
}

bool ChartModel::LoadChartFor(Recordset& rs, const QString& name)
{
    if (!rs.hasCurrent()) {
        if (!FindIndividual(rs, name))
            return false;
        LoadChart(rs, name);
        return true;
    }
    BookmarkKeeper keep(rs);
    if (!FindIndividual(rs, name))
        return false;
    LoadChart(rs, name);
    return true;
}
