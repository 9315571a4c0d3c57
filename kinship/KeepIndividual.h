#pragma once
// A relation command moves the current record to relatives and back. When the record
// store refuses a step, the command stops there (what was written stays), but the main
// window must go on working on the individual: this guard makes the individual current
// again and shows it as stored, so the lists never claim what was not written. The error
// then goes on to the command guard, which shows its text.
#include <QVariant>

class MainView;

class KeepIndividual {
public:
    explicit KeepIndividual(MainView& main);
    ~KeepIndividual();
    KeepIndividual(const KeepIndividual&) = delete;
    KeepIndividual& operator=(const KeepIndividual&) = delete;

private:
    MainView& main_;
    QVariant bookmark_;
    int exceptionsAtStart_;
};
