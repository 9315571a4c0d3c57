#pragma once
#include <QPixmap>
// The program's picture: a small family tree, drawn rather than shipped as a file.
QPixmap LinearyPicture(int size);
