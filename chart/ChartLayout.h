#pragma once
// The kin chart's fixed grid: every name box, connector and decoration at its place in
// twips (1/1440 inch) from the top left of the chart window's client area. Nothing here
// moves: the window, the printer and the saved files all draw from these tables.
#include <QRect>
#include <QString>
#include <array>
#include <span>

namespace chart {

inline constexpr int TwipsPerInch = 1440;
// One screen pixel of the grid's design, in twips; line widths and box edges are
// multiples of it whatever the device.
inline constexpr int TwipsPerPixel = 15;

// Every name box. The order is the order in which the chart clears and greys its boxes;
// the centre box tS0 comes last.
enum class BoxId : int {
    tD1,
    tD2,
    tD3,
    tD4,
    tD5,
    tD6,
    tD7,
    tD8,
    tB1,
    tB2,
    tB3,
    tB4,
    tA1,
    tA2,
    tS_0,
    tS_1,
    tS_2,
    tS_3,
    tS_4,
    tS_5,
    tS_6,
    tS_7,
    tC_0,
    tC_1,
    tC_2,
    tC_3,
    tC_4,
    tC_5,
    tC_6,
    tC_7,
    tC_8,
    tW_0,
    tW_1,
    tW_2,
    tW_3,
    tS0,
};
inline constexpr int BoxCount = 36;
inline constexpr int SiblingBoxes = 8;
inline constexpr int ChildBoxes = 9;
inline constexpr int SpouseBoxes = 4;

enum class BoxKind {
    Ancestor,
    Relative,
    Centre
};

struct BoxLayout {
    BoxId id;
    const char* name;  // "tD1", "tS(0)", "tS0"
    const char* holds; // who the box shows, for the accessible description
    QRect twips;
    BoxKind kind;
};

struct LineLayout {
    const char* name; // "Line23"
    int x1, y1, x2, y2;
    bool dotted;
};

// The window's client area and the other controls.
inline constexpr QSize CanvasTwips(9375, 5895);
inline constexpr QRect PrintButtonTwips(120, 360, 1095, 375);
inline constexpr QRect TitleTwips(1680, 360, 6015, 495);
inline constexpr QRect MaleSwatchTwips(8040, 360, 255, 195);
inline constexpr QRect MaleLabelTwips(8400, 360, 735, 255);
inline constexpr QRect FemaleSwatchTwips(8040, 600, 255, 195);
inline constexpr QRect FemaleLabelTwips(8400, 600, 735, 255);
inline constexpr QRect FrameTwips(120, 1080, 9135, 4695);

const std::array<BoxLayout, BoxCount>& boxLayouts();
const BoxLayout& layoutOf(BoxId id);
std::span<const LineLayout> lineLayouts();

constexpr int indexOf(BoxId id) { return static_cast<int>(id); }
constexpr BoxId siblingBox(int k) { return static_cast<BoxId>(indexOf(BoxId::tS_0) + k); }
constexpr BoxId childBox(int k) { return static_cast<BoxId>(indexOf(BoxId::tC_0) + k); }
constexpr BoxId spouseBox(int k) { return static_cast<BoxId>(indexOf(BoxId::tW_0) + k); }
constexpr BoxId greatGrandparentBox(int n) { return static_cast<BoxId>(indexOf(BoxId::tD1) + n - 1); } // n 1..8
constexpr BoxId grandparentBox(int n) { return static_cast<BoxId>(indexOf(BoxId::tB1) + n - 1); }      // n 1..4

// Twips to device units at `scale` device units per twip, rounded the same way for
// every edge so that neighbouring boxes and lines meet exactly.
inline int toDevice(int twips, double scale) { return static_cast<int>(twips * scale + 0.5); }
QRect toDevice(const QRect& twips, double scale);

} // namespace chart
