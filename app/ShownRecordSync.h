#pragma once
// The main window's individual as the family's store has it, while other programs write
// to the same family (a shared family on a server): it is read again after each command,
// when the window is activated, and when the store tells of another program's change to
// it. A family file is written by this program alone and needs none of it.
#include <QObject>
#include <memory>

class MainView;
class QSocketNotifier;

class ShownRecordSync : public QObject {
public:
    ShownRecordSync(MainView& view, QObject* parent);
    ~ShownRecordSync() override;

    // While a command runs the record is the command's: news waits for its end, when
    // reread() takes it. The command may close the family under the watched socket, so
    // it is watched again only after the command.
    class Busy {
    public:
        explicit Busy(ShownRecordSync& s);
        ~Busy() { --s_.busy_; }
        Busy(const Busy&) = delete;
        Busy& operator=(const Busy&) = delete;

    private:
        ShownRecordSync& s_;
    };

    // Reads the shown individual again and shows it afresh when it changed; takes the news
    // that came meanwhile. Errors are left for the next command to tell.
    void reread();
    // The same when the window is activated, but only while the connection stands: making
    // it again may take long on a network, and no command of the user's asked for it (the
    // next command's connection tells of what was missed).
    void rereadOnActivation();

private:
    void watch();
    void newsArrived();
    bool canShowNow() const;

    MainView& view_;
    std::unique_ptr<QSocketNotifier> notifier_;
    int busy_ = 0;
    bool deferred_ = false; // news of the shown individual came while it could not be shown
};
