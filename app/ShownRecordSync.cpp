#include "app/ShownRecordSync.h"

#include "individuals/MainIndividualCommands.h"
#include "mainview/MainView.h"
#include "mainview/Module1.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTextCursor>
#include <vector>

namespace {

// A box's typing not stored yet, put back after the record is shown afresh: it goes into
// the record when the focus leaves the box, as it would have.
struct KeptTyping {
    QLineEdit* line = nullptr;
    QPlainTextEdit* note = nullptr;
    QString text;
    int cursor = 0;
};

QLineEdit* lineOf(MainView& f, OwnBox box)
{
    switch (box) {
    case OwnBox::Sex: return f.cboSex->lineEdit();
    case OwnBox::BornDate: return f.tBornDate;
    case OwnBox::BornPlace: return f.tBornPlace;
    case OwnBox::DeadDate: return f.tDeadDate;
    case OwnBox::DeadPlace: return f.tDeadPlace;
    case OwnBox::Note: return nullptr;
    }
    return nullptr;
}

std::vector<KeptTyping> keepTyping(MainView& f)
{
    std::vector<KeptTyping> kept;
    for (const OwnBox box : kOwnBoxes) {
        if (!OwnBoxPending(f, box))
            continue;
        KeptTyping k;
        if (QLineEdit* line = lineOf(f, box)) {
            k.line = line;
            k.text = line->text();
            k.cursor = line->cursorPosition();
        } else {
            k.note = f.tNote;
            k.text = f.tNote->toPlainText();
            k.cursor = f.tNote->textCursor().position();
        }
        kept.push_back(k);
    }
    return kept;
}

void putBack(const std::vector<KeptTyping>& kept)
{
    for (const KeptTyping& k : kept) {
        if (k.line) {
            k.line->setText(k.text);
            k.line->setCursorPosition(k.cursor);
            k.line->setModified(true);
        } else {
            k.note->setPlainText(k.text);
            QTextCursor c = k.note->textCursor();
            c.setPosition(k.cursor);
            k.note->setTextCursor(c);
            k.note->document()->setModified(true);
        }
    }
}

bool othersMayWrite(MainView& f) { return f.state().familyOpen() && f.state().dbFamily->store().othersMayWrite(); }

// Shows the individual as stored now. One deleted by another program goes as after this
// program's own deletion of the shown person: the next one is shown, or the first, or with
// nobody left the window waits for a first individual.
void showAsStored(MainView& f)
{
    Recordset& rs = f.rs();
    if (!rs.hasCurrent()) {
        rs.RereadCurrent(); // the counts, which other programs may have changed
        return;
    }
    std::vector<KeptTyping> kept = keepTyping(f);
    switch (rs.RereadCurrent()) {
    case Recordset::Reread::Same:
        return;
    case Recordset::Reread::Changed:
        ClearRecordView(f);
        ShowRecord(f);
        putBack(kept);
        return;
    case Recordset::Reread::Deleted:
        // What was typed was for the person who is gone: it would land in another record.
        rs.MoveNext();
        if (rs.Eof())
            rs.MoveFirst();
        ClearRecordView(f);
        if (rs.hasCurrent()) {
            ShowRecord(f);
            return;
        }
        DisableRecordControls(f);
        f.cIndividual->setEnabled(true);
        return;
    }
}

} // namespace

ShownRecordSync::ShownRecordSync(MainView& view, QObject* parent) : QObject(parent),
                                                                    view_(view) {}

ShownRecordSync::~ShownRecordSync() = default;

ShownRecordSync::Busy::Busy(ShownRecordSync& s) : s_(s)
{
    if (s_.busy_++ == 0)
        s_.notifier_.reset();
}

bool ShownRecordSync::canShowNow() const
{
    // A dialog or a message of a command, or a command's transaction, still works on the
    // record; the command's end reads it again.
    return busy_ == 0 && !QApplication::activeModalWidget() && !view_.state().dbFamily->inTransaction();
}

void ShownRecordSync::reread()
{
    if (!othersMayWrite(view_)) {
        notifier_.reset();
        return;
    }
    if (!canShowNow()) {
        deferred_ = true;
        return;
    }
    try {
        view_.state().dbFamily->store().takeChangeNews(); // what it says is read below anyway
        deferred_ = false;
        showAsStored(view_);
    } catch (const DbError&) {
        // The server is out of reach: the next command tells the user, and reconnects.
    }
    watch();
}

void ShownRecordSync::rereadOnActivation()
{
    if (othersMayWrite(view_) && canShowNow() && view_.state().dbFamily->store().changeSocket() < 0)
        return;
    reread();
}

void ShownRecordSync::watch()
{
    const int socket = othersMayWrite(view_) ? view_.state().dbFamily->store().changeSocket() : -1;
    if (notifier_ && notifier_->socket() == socket)
        return;
    notifier_.reset();
    if (socket < 0)
        return;
    notifier_ = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &ShownRecordSync::newsArrived);
}

void ShownRecordSync::newsArrived()
{
    if (!othersMayWrite(view_)) {
        notifier_.reset();
        return;
    }
    ChangeNews news;
    try {
        // Always taken, also when it cannot be shown now: the socket stays readable until it is.
        news = view_.state().dbFamily->store().takeChangeNews();
    } catch (const DbError&) {
    }
    watch(); // a connection found broken leaves nothing to watch until it is made again
    if (!news.any() && !deferred_)
        return;
    if (!canShowNow()) {
        deferred_ = true;
        return;
    }
    deferred_ = false;
    try {
        showAsStored(view_);
    } catch (const DbError&) {
    }
}
