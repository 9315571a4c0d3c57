#include "mainview/AppState.h"
#include "app/OpenAtStart.h"
#include "app/frmMain.h"

#include <QApplication>
#include <QIcon>

#include "app/Picture.h"

int main(int argc, char** argv)
{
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
