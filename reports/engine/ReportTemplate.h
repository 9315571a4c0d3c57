#pragma once
// A report template: a text file in the program directory that says what a report
// shows and how its pages look. The engine reads it at every run, so a changed template
// changes the next report.
//
// The file is a list of sections, each a "[Name]" line followed by "Key = Value" lines;
// lines starting with "#" or ";" are comments. [Report] and [Page] come once, [Field]
// once per field, in the order shown:
//
//   [Report]  Title, Layout (Blocks: a block of labelled lines per person; Table: a row
//             per person under column headings), Order (the template's own sort keys,
//             e.g. "+month({Individual.BirthDay}), +day({Individual.BirthDay})")
//   [Page]    Size (A3, A4, A5, Letter, Legal), Orientation (Portrait, Landscape),
//             Margins (mm), Font, FontSize and TitleSize (points), LabelWidth (mm, Blocks),
//             Footer ("{page}" and "{pages}" are replaced), Empty (the line shown when no
//             record is selected)
//   [Field]   Label, Value ({Individual.Field}, Spouses, Children, Siblings, AgeThisYear),
//             Format (a date pattern such as MM/dd/yyyy or MMMM d, for date fields),
//             Place (Full, Left, Right: Blocks), Width (percent of the line: Table),
//             Align (Left, Right, Center), Style (Normal, Bold, Heading: bold, no label),
//             HideEmpty (Yes: the line is left out when the value is empty)
#include "reports/engine/ReportRecord.h"
#include "reports/engine/SortOrder.h"

#include <QDate>
#include <QList>
#include <QString>

struct TemplateField {
    enum class Source {
        Column,
        Spouses,
        Children,
        Siblings,
        AgeThisYear
    };
    enum class Place {
        Full,
        Left,
        Right
    };
    enum class Align {
        Left,
        Right,
        Center
    };
    enum class Style {
        Normal,
        Bold,
        Heading
    };

    QString label;
    Source source = Source::Column;
    int column = -1;
    QString dateFormat = QStringLiteral("MM/dd/yyyy");
    Place place = Place::Full;
    double widthPercent = 0;
    Align align = Align::Left;
    Style style = Style::Normal;
    bool hideEmpty = false;

    // The field's text for one record; `today` gives the year for AgeThisYear.
    QString text(const ReportRecord& record, const QDate& today) const;
};

struct ReportTemplate {
    enum class Layout {
        Blocks,
        Table
    };

    QString fileName; // as found
    QString title;
    Layout layout = Layout::Blocks;
    QList<SortKey> order;
    QString pageSize = QStringLiteral("A4");
    bool landscape = false;
    double marginMm = 15;
    QString font = QStringLiteral("DejaVu Sans");
    double fontSize = 9;
    double titleSize = 14;
    double labelWidthMm = 35;
    QString footer = QStringLiteral("page {page} of {pages}");
    QString emptyText = QStringLiteral("No family member is selected.");
    QList<TemplateField> fields;

    // Reads the file at `path`; `name` is the name the caller gave, for error texts.
    // Throws ReportError naming the file and the line.
    static ReportTemplate read(const QString& path, const QString& name);
    // Reads it from text (tests and read()).
    static ReportTemplate parse(const QString& text, const QString& name);

    static const QStringList& pageSizes();
};
