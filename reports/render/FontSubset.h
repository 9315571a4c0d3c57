#pragma once
// Cuts a font down to the glyphs a document draws, so that a PDF embeds a few kilobytes of
// the font instead of all of it.
#include <QByteArray>
#include <QList>

// The font file `sfnt` (TrueType or OpenType) with only `glyphs` (and the glyphs they are
// built from) left in it. Glyph ids stay as they were, so that text already written with
// them still shows the same glyphs; `characters` keep their entries in the font's cmap.
// Empty when the font cannot be cut down.
QByteArray SubsetFont(const QByteArray& sfnt, const QList<quint32>& glyphs, const QList<char32_t>& characters);
