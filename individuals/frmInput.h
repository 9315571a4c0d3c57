#pragma once
// The name entry dialog: one person's full name, for the modes in InputMode
// ("Individual", "FindRec", "Sibling", "Child").
#include <QDialog>

class MainView;
class QLabel;
class QLineEdit;
class QPushButton;

class frmInput : public QDialog {
    Q_OBJECT
public:
    // Runs Form_Load, which reads the record store: a DbError leaves the constructor.
    explicit frmInput(MainView& main);
    ~frmInput() override;

    QLineEdit* tInputName = nullptr;
    QLabel* lInputName = nullptr;
    QPushButton* cCancel = nullptr;
    QPushButton* cIndividual = nullptr; // "&Select"
    QPushButton* cOK = nullptr;

public slots:
    void Form_Load();
    void cOK_Click();
    void cCancel_Click();
    void cIndividual_Click();

protected:
    // Escape is no Cancel here; closing from the frame is.
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;
    // A prefilled surname is not selected: the first name is typed in front of it.
    void setVisible(bool visible) override;

private:
    bool findNamed(const QString& name); // makes the record the box names current
    void createIndividual(const QString& name);
    bool appendRelative(const QString& name, bool sibling); // false: refused, the dialog stays

    MainView& main_;
};
