// The file dialog as the database file commands show it: the filters the user reads and
// the files each lists, and room for every column of the detail view.
#include "platform/CommonDialog.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

// Opens a Qt file dialog set up through CommonDialog::prepare and checks the widgets found inside
// it. Both tests take their settings from databaseDialog. The filter test runs once per data row
// on a folder of three files and follows the file model; the column test measures the header of
// the detail view.
class tst_filedialog : public QObject {
    Q_OBJECT
private slots:
    void filterListsItsFiles_data();
    void filterListsItsFiles();
    void detailColumnsFit();
};

namespace {

CommonDialog databaseDialog(const QString& dir, int filterIndex)
{
    CommonDialog d;
    d.Filter = QStringLiteral("Database files (*.mdb)|*.mdb|All Files (*.*)|*.*|");
    d.FilterIndex = filterIndex;
    d.DefaultExt = QStringLiteral("mdb");
    d.DialogTitle = QStringLiteral("Open Database File");
    d.FileName = dir + QStringLiteral("/family.mdb");
    return d;
}

// QVERIFY leaves only this helper when it fails: the failure is recorded, but the calling test
// runs on.
void touch(const QString& path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
}

} // namespace

// The filter index counts from 1. Of the three files the test creates, only family.mdb matches the
// first filter, while the second must list README too, although its name has no dot.
void tst_filedialog::filterListsItsFiles_data()
{
    QTest::addColumn<int>("filterIndex");
    QTest::addColumn<QString>("filterShown");
    QTest::addColumn<int>("listed");
    QTest::newRow("database files") << 1 << QStringLiteral("Database files (*.mdb)") << 1;
    QTest::newRow("all files, also those without a dot") << 2 << QStringLiteral("All Files (*.*)") << 3;
}

void tst_filedialog::filterListsItsFiles()
{
    QFETCH(int, filterIndex);
    QFETCH(QString, filterShown);
    QFETCH(int, listed);
    QTemporaryDir dir;
    touch(dir.filePath(QStringLiteral("family.mdb")));
    touch(dir.filePath(QStringLiteral("notes.txt")));
    touch(dir.filePath(QStringLiteral("README")));

    QFileDialog dlg;
    databaseDialog(dir.path(), filterIndex).prepare(dlg, false);
    QCOMPARE(dlg.nameFilters(), (QStringList{QStringLiteral("Database files (*.mdb)"), QStringLiteral("All Files (*.*)")}));
    QCOMPARE(dlg.selectedNameFilter(), filterShown);
    dlg.show();
    auto* model = dlg.findChild<QFileSystemModel*>();
    QVERIFY(model);
    const QModelIndex folder = model->index(dir.path());
    // The model reads the folder in the background, so the count is polled until it settles.
    QTRY_COMPARE(model->rowCount(folder), listed);

    // Choosing the other filter from the list changes what is listed.
    auto* filterBox = dlg.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    QVERIFY(filterBox);
    // Combo box entries count from 0: a row with index 1 starts on entry 0 and switches to entry
    // 1, where 3 files are expected; index 2 goes back to entry 0 and 1 file.
    const int other = filterIndex == 1 ? 1 : 0;
    filterBox->setCurrentIndex(other);
    emit filterBox->activated(other); // as a choice in the list sends them
    emit filterBox->textActivated(filterBox->itemText(other));
    QTRY_COMPARE(model->rowCount(folder), other == 1 ? 3 : 1);
}

void tst_filedialog::detailColumnsFit()
{
    QTemporaryDir dir;
    QFileDialog dlg;
    databaseDialog(dir.path(), 1).prepare(dlg, true);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dlg));
    auto* tree = dlg.findChild<QTreeView*>(QStringLiteral("treeView"));
    QVERIFY(tree);
    QVERIFY(tree->isVisible());
    QHeaderView* header = tree->header();
    QCOMPARE(header->count(), 4); // Name, Size, Type, Date Modified
    for (int column = 1; column < 4; ++column) {
        // Checked before the width, since a hidden section has size 0 and could pass the next
        // check unseen.
        QVERIFY2(!header->isSectionHidden(column), qPrintable(QString::number(column)));
        QVERIFY2(header->sectionViewportPosition(column) + header->sectionSize(column) <= header->viewport()->width(),
                 qPrintable(QString::number(column)));
    }
}

QTEST_MAIN(tst_filedialog)
#include "tst_filedialog.moc"
