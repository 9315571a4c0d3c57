#include "chart/ChartColours.h"

#include <QPalette>

namespace chartcolour {

namespace {

// System colour index -> the palette role that plays its part in a Qt style.
QPalette::ColorRole roleOf(quint32 index)
{
    switch (index) {
    case 0x03: return QPalette::Dark;       // inactive title bar: the mid grey of frames and separators
    case 0x04: return QPalette::Window;     // menu: Qt menus are painted in the window colour
    case 0x05: return QPalette::Base;       // window background: the ground of text entry boxes
    case 0x08: return QPalette::Text;       // window text: text on that ground
    case 0x0B: return QPalette::Window;     // inactive border: the face colour of a window
    case 0x0F: return QPalette::Button;     // button face
    case 0x10: return QPalette::Dark;       // button shadow
    case 0x12: return QPalette::ButtonText; // button text
    case 0x14: return QPalette::Light;      // button highlight
    case 0x15: return QPalette::Shadow;     // 3-D dark shadow
    case 0x16: return QPalette::Midlight;   // 3-D light
    default: return QPalette::Window;
    }
}

} // namespace

QColor resolve(quint32 value, const QPalette& palette)
{
    if (isSystem(value))
        return palette.color(QPalette::Active, roleOf(value & 0xFFu));
    return QColor(static_cast<int>(value & 0xFFu), static_cast<int>((value >> 8) & 0xFFu),
                  static_cast<int>((value >> 16) & 0xFFu));
}

} // namespace chartcolour
