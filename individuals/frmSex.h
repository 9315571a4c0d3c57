#pragma once
// The sex prompt, shown between AddNew and Update of a person being created.
#include <QDialog>

class MainView;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

class frmSex : public QDialog {
    Q_OBJECT
public:
    frmSex(MainView& main, QWidget* parent);
    ~frmSex() override;

    QGroupBox* Frame1 = nullptr;
    QRadioButton* optMale = nullptr;
    QRadioButton* optFemale = nullptr;
    QLabel* Label1 = nullptr;
    QPushButton* Command1 = nullptr;

    // The sex chosen by OK: "Male", "Female", or empty text when none was chosen or the
    // window was closed from its frame.
    const QString& answer() const { return answer_; }

public slots:
    void Form_Load();
    void Command1_Click();

    // Closing from the frame (or Escape) writes nothing; the task is over all the same.
    void reject() override;

private:
    MainView& main_;
    QString answer_;
};
