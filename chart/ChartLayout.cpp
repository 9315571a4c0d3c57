/*
 * Holds the chart's geometry as two constant tables, one of name boxes and one of connector
 * strokes, and hands them out by reference or span. Coordinates stay in twips; a caller turns them
 * into pixels or printer dots with toDevice, passing its own scale. The rows of kBoxes must stand
 * in the order of BoxId, because a box is found by using its id as the row number. Boxes and
 * strokes are tied together by their coordinates alone, so moving a box means moving the strokes
 * that meet it as well.
 */
#include "chart/ChartLayout.h"

namespace chart {

namespace {

// Marks the boxes ChartModel fills from the Father and Mother fields of a record: the tD, tB and
// tA rows.
constexpr BoxKind A = BoxKind::Ancestor;
// Marks the boxes filled from a record's numbered sibling, child and spouse slots: the tS(n),
// tC(n) and tW(n) rows.
constexpr BoxKind R = BoxKind::Relative;

// Brothers and sisters, spouses and children alternate either side of the centre
// column, working outwards, so the boxes of an array are not in left-to-right order.
const std::array<BoxLayout, BoxCount> kBoxes{{
    {BoxId::tD1, "tD1", "father's father's father", QRect(360, 1320, 975, 285), A},
    {BoxId::tD2, "tD2", "father's father's mother", QRect(1440, 1320, 975, 285), A},
    {BoxId::tD3, "tD3", "father's mother's father", QRect(2520, 1320, 975, 285), A},
    {BoxId::tD4, "tD4", "father's mother's mother", QRect(3600, 1320, 975, 285), A},
    {BoxId::tD5, "tD5", "mother's father's father", QRect(4800, 1320, 975, 285), A},
    {BoxId::tD6, "tD6", "mother's father's mother", QRect(5880, 1320, 975, 285), A},
    {BoxId::tD7, "tD7", "mother's mother's father", QRect(6960, 1320, 975, 285), A},
    {BoxId::tD8, "tD8", "mother's mother's mother", QRect(8040, 1320, 975, 285), A},
    {BoxId::tB1, "tB1", "father's father", QRect(840, 2040, 1215, 285), A},
    {BoxId::tB2, "tB2", "father's mother", QRect(2880, 2040, 1215, 285), A},
    {BoxId::tB3, "tB3", "mother's father", QRect(5280, 2040, 1215, 285), A},
    {BoxId::tB4, "tB4", "mother's mother", QRect(7320, 2040, 1215, 285), A},
    {BoxId::tA1, "tA1", "father", QRect(1920, 2760, 1215, 285), A},
    {BoxId::tA2, "tA2", "mother", QRect(6240, 2760, 1215, 285), A},
    {BoxId::tS_0, "tS(0)", "brother or sister 1", QRect(3600, 3720, 975, 285), R},
    {BoxId::tS_1, "tS(1)", "brother or sister 2", QRect(4800, 3720, 975, 285), R},
    {BoxId::tS_2, "tS(2)", "brother or sister 3", QRect(2520, 3720, 975, 285), R},
    {BoxId::tS_3, "tS(3)", "brother or sister 4", QRect(5880, 3720, 975, 285), R},
    {BoxId::tS_4, "tS(4)", "brother or sister 5", QRect(1440, 3720, 975, 285), R},
    {BoxId::tS_5, "tS(5)", "brother or sister 6", QRect(6960, 3720, 975, 285), R},
    {BoxId::tS_6, "tS(6)", "brother or sister 7", QRect(360, 3720, 975, 285), R},
    {BoxId::tS_7, "tS(7)", "brother or sister 8", QRect(8040, 3720, 975, 285), R},
    {BoxId::tC_0, "tC(0)", "child 1", QRect(4200, 5280, 975, 285), R},
    {BoxId::tC_1, "tC(1)", "child 2", QRect(3240, 5280, 975, 285), R},
    {BoxId::tC_2, "tC(2)", "child 3", QRect(5160, 5280, 975, 285), R},
    {BoxId::tC_3, "tC(3)", "child 4", QRect(2280, 5280, 975, 285), R},
    {BoxId::tC_4, "tC(4)", "child 5", QRect(6120, 5280, 975, 285), R},
    {BoxId::tC_5, "tC(5)", "child 6", QRect(1320, 5280, 975, 285), R},
    {BoxId::tC_6, "tC(6)", "child 7", QRect(7080, 5280, 975, 285), R},
    {BoxId::tC_7, "tC(7)", "child 8", QRect(360, 5280, 975, 285), R},
    {BoxId::tC_8, "tC(8)", "child 9", QRect(8040, 5280, 975, 285), R},
    {BoxId::tW_0, "tW(0)", "spouse 1", QRect(2640, 4320, 1215, 285), R},
    {BoxId::tW_1, "tW(1)", "spouse 2", QRect(5520, 4320, 1215, 285), R},
    {BoxId::tW_2, "tW(2)", "spouse 3", QRect(1200, 4320, 1215, 285), R},
    {BoxId::tW_3, "tW(3)", "spouse 4", QRect(6960, 4320, 1215, 285), R},
    {BoxId::tS0, "tS0", "the individual", QRect(3960, 4260, 1455, 390), BoxKind::Centre},
}};

// Drops, bar and stem of each bracket. Strokes that start or end inside a box are
// meant to: the boxes are painted over the lines.
const LineLayout kLines[] = {
    // tD1, tD2 to tB1
    {"Line23", 840, 1560, 840, 1800, false},
    {"Line22", 1920, 1560, 1920, 1800, false},
    {"Line21", 840, 1800, 1920, 1800, false},
    {"Line24", 1440, 1800, 1440, 2040, false},
    // tD3, tD4 to tB2
    {"Line19", 3000, 1560, 3000, 1800, false},
    {"Line18", 4080, 1560, 4080, 1800, false},
    {"Line17", 3000, 1800, 4080, 1800, false},
    {"Line20", 3480, 1800, 3480, 2040, false},
    // tD5, tD6 to tB3
    {"Line15", 5280, 1560, 5280, 1800, false},
    {"Line14", 6360, 1560, 6360, 1800, false},
    {"Line13", 5280, 1800, 6360, 1800, false},
    {"Line16", 5880, 1800, 5880, 2040, false},
    // tD7, tD8 to tB4
    {"Line10", 7440, 1560, 7440, 1800, false},
    {"Line11", 8520, 1560, 8520, 1800, false},
    {"Line9", 7440, 1800, 8520, 1800, false},
    {"Line12", 7920, 1800, 7920, 2040, false},
    // tB1, tB2 to tA1
    {"Line27", 1440, 2280, 1440, 2520, false},
    {"Line26", 3480, 2280, 3480, 2520, false},
    {"Line25", 1440, 2520, 3480, 2520, false},
    {"Line28", 2520, 2520, 2520, 2760, false},
    // tB3, tB4 to tA2
    {"Line7", 5880, 2280, 5880, 2520, false},
    {"Line6", 7920, 2280, 7920, 2520, false},
    {"Line5", 5880, 2520, 7920, 2520, false},
    {"Line8", 6840, 2520, 6840, 2760, false},
    // tA1, tA2 to the sibling bar
    {"Line3", 2520, 3000, 2520, 3240, false},
    {"Line2", 6840, 3000, 6840, 3240, false},
    {"Line37", 2520, 3240, 6840, 3240, false},
    {"Line38", 4680, 3240, 4680, 3480, false},
    // the sibling bar to the brothers and sisters and to the individual
    {"Line1", 840, 3480, 8520, 3480, false},
    {"Line29", 840, 3480, 840, 3720, false},
    {"Line30", 1920, 3480, 1920, 3720, false},
    {"Line31", 3000, 3480, 3000, 3720, false},
    {"Line32", 4080, 3480, 4080, 3720, false},
    {"Line36", 5280, 3480, 5280, 3720, false},
    {"Line35", 6360, 3480, 6360, 3720, false},
    {"Line34", 7440, 3480, 7440, 3720, false},
    {"Line33", 8520, 3480, 8520, 3720, false},
    {"Line4", 4680, 3480, 4680, 4320, false},
    // the spouses, dotted; the bar crosses the stem below the individual
    {"Line53", 1800, 4560, 1800, 4800, true},
    {"Line54", 3240, 4560, 3240, 4800, true},
    {"Line50", 6120, 4560, 6120, 4800, true},
    {"Line51", 7560, 4560, 7560, 4800, true},
    {"Line52", 1800, 4800, 7560, 4800, true},
    // the individual to the children
    {"Line40", 840, 5040, 840, 5280, false},
    {"Line41", 1800, 5040, 1800, 5280, false},
    {"Line42", 2760, 5040, 2760, 5280, false},
    {"Line43", 3720, 5040, 3720, 5280, false},
    {"Line39", 4680, 5040, 4680, 5280, false},
    {"Line47", 5640, 5040, 5640, 5280, false},
    {"Line46", 6600, 5040, 6600, 5280, false},
    {"Line45", 7560, 5040, 7560, 5280, false},
    {"Line44", 8520, 5040, 8520, 5280, false},
    {"Line48", 840, 5040, 8520, 5040, false},
    {"Line49", 4680, 4680, 4680, 5040, false},
};

} // namespace

// Row i describes the box whose BoxId has the value i, so callers may walk the table or index it
// with a plain number from 0 to BoxCount - 1.
const std::array<BoxLayout, BoxCount>& boxLayouts() { return kBoxes; }

// Works only while kBoxes and BoxId list the boxes in the same order: tB1 has the value 8 and row
// 8 is "father's father". A row inserted in one but not the other would shift every box after it.
// The index is not range checked, so `id` must be a real enumerator; note that siblingBox(8)
// already yields tC_0.
const BoxLayout& layoutOf(BoxId id) { return kBoxes[static_cast<size_t>(indexOf(id))]; }

// The span takes its length from the array, so a stroke can be added without updating a count. It
// stays valid for the whole run because the table is static.
std::span<const LineLayout> lineLayouts() { return kLines; }

// Scales the four edges and derives the size from them, instead of scaling the width and height.
// At scale 0.09, tD1 runs from 32 to 120 and is 88 wide, while tD2 runs from 130 to 217 and is 87
// wide, though both measure 975 twips. Rounding the width by itself would give 88 for tD2 and push
// its right edge to 218, away from anything else placed at 2415 twips.
QRect toDevice(const QRect& twips, double scale)
{
    // The int overload adds 0.5 and truncates towards zero, which rounds to the nearest unit only
    // for coordinates that are not negative, as those in the tables are.
    const int left = toDevice(twips.left(), scale);
    const int top = toDevice(twips.top(), scale);
    // QRect::right() is left + width - 1, so the true edge is added up by hand. For tD1 that is
    // 1335, not 1334; at scale 0.1 the two would land on 134 and 133.
    const int right = toDevice(twips.left() + twips.width(), scale);
    const int bottom = toDevice(twips.top() + twips.height(), scale);
    return QRect(left, top, right - left, bottom - top);
}

} // namespace chart
