#include "mainview/AppState.h"
#include "app/OpenAtStart.h"
#include "app/frmMain.h"

#include <QApplication>
#include <QIcon>

#include "app/Picture.h"
#include "platform/core/FreeHeap.h"

int main(int argc, char** argv)
{
    // The heap setting a large import makes stays for the process's life. Made midway, after
    // the heap had adapted to the window's work, it left the work after the import stalling
    // longer; made here, the window works under it from the first, and the import finds it.
    boundFreeHeapTop(ReadingHeapTop);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lineary"));
    QApplication::setWindowIcon(QIcon(LinearyPicture(64)));
    AppState state;
    frmMain w(state);
    w.show();
    OpenFamilyFromArguments(w, app.arguments());
    const int rc = app.exec();
    state.closeFamily();
    return rc;
}
