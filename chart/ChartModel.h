#pragma once
// What the kin chart shows: the text and colours of every name box and the title,
// loaded from the family's recordset. No widgets: the chart window, the printer, the
// saved files and a command-line tool all paint one of these with ChartPainter.
#include "chart/ChartLayout.h"

#include <QString>
#include <QtGlobal>
#include <array>

class Recordset;

struct ChartBox {
    QString Text;
    quint32 ForeColor = 0; // toolkit colour values, see ChartColours.h
    quint32 BackColor = 0;
};

class ChartModel {
public:
    // The design state of a chart window that has just opened.
    ChartModel();

    // Fills the chart around TheIndividual, whose record must be the current record of
    // `rs`. The current record is the same one again when this returns.
    void LoadChart(Recordset& rs, const QString& TheIndividual);
    // The current record's Father into bFather and Mother into bMother; Null leaves a box as it was.
    void AddParents(Recordset& rs, ChartBox& bFather, ChartBox& bMother);
    // The current record's column Position + Count into SWCBox, its text coloured by the
    // relative's sex when the relative has a record.
    void AddSWC(Recordset& rs, qint16 Position, qint16 Count, ChartBox& SWCBox);
    // Empties every box but the centre and gives it the plain background again.
    void RestChart();
    // Re-centres on ThisName when that name has a record; true when it did. The current
    // record is restored either way.
    bool SeeThis(Recordset& rs, const QString& ThisName);
    // Loads a chart for `name` from wherever the recordset stands (a command-line tool's
    // entry); false when the name has no record. The current record is restored.
    bool LoadChartFor(Recordset& rs, const QString& name);

    ChartBox& box(chart::BoxId id) { return boxes_[static_cast<size_t>(chart::indexOf(id))]; }
    const ChartBox& box(chart::BoxId id) const { return boxes_[static_cast<size_t>(chart::indexOf(id))]; }
    ChartBox& tD(int n) { return box(chart::greatGrandparentBox(n)); } // n 1..8
    ChartBox& tB(int n) { return box(chart::grandparentBox(n)); }      // n 1..4
    ChartBox& tA1() { return box(chart::BoxId::tA1); }
    ChartBox& tA2() { return box(chart::BoxId::tA2); }
    ChartBox& tS(int k) { return box(chart::siblingBox(k)); } // k 0..7
    ChartBox& tC(int k) { return box(chart::childBox(k)); }   // k 0..8
    ChartBox& tW(int k) { return box(chart::spouseBox(k)); }  // k 0..3
    ChartBox& tS0() { return box(chart::BoxId::tS0); }

    // The title label's caption.
    QString Label1;

private:
    std::array<ChartBox, chart::BoxCount> boxes_;
};
