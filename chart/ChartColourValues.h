#pragma once
// Chart colours keep the toolkit's own notation: &H00BBGGRR& for a fixed colour and
// &H800000nn& for system colour nn, resolved against the running style's palette only
// when painting (chart/ChartColours.h), so a chart loaded without a window still says
// what it will look like.
#include <QtGlobal>

namespace chartcolour {

inline constexpr quint32 Male = 0x00FF0000;     // blue
inline constexpr quint32 Female = 0x000000FF;   // red
inline constexpr quint32 EmptyBox = 0x00C0C0C0; // grey
inline constexpr quint32 White = 0x00FFFFFF;
inline constexpr quint32 InactiveTitleBar = 0x80000003; // lines and the chart frame
inline constexpr quint32 Menu = 0x80000004;             // the title label's background
inline constexpr quint32 WindowBackground = 0x80000005; // box background
inline constexpr quint32 WindowText = 0x80000008;       // default box text
inline constexpr quint32 InactiveBorder = 0x8000000B;   // the chart window's background
inline constexpr quint32 ButtonText = 0x80000012;       // the legend labels' text

constexpr bool isSystem(quint32 value) { return (value & 0x80000000u) != 0; }

} // namespace chartcolour
