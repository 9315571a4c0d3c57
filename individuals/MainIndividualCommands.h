#pragma once
// The main window's individual commands: adding, finding, deleting, and in-place editing.
#include <functional>

class MainView;

// "In&dividual": the name entry in "Individual", which shows a recorded name or adds it.
void AddOrShowIndividual(MainView& main);
// "&Find": the name entry in "FindRec", opened by AddPerson.
void FindRecord(MainView& main);

// "&Current individual": deletes the shown individual after the question.
void DeleteShownIndividual(MainView& main);
// "Selected individ&ual": the family member list in its delete use.
void DeleteFromFamilyList(MainView& main);
// "A&ll individuals": after the question, `deleteAllRecords` empties the family and the
// window is left ready for a first individual.
void DeleteEveryIndividual(MainView& main, const std::function<void()>& deleteAllRecords);

// The six boxes that store their own field as the focus leaves them, in the order a
// command stores what they hold.
enum class OwnBox {
    Sex,
    BornDate,
    BornPlace,
    DeadDate,
    DeadPlace,
    Note
};
inline constexpr OwnBox kOwnBoxes[] = {OwnBox::Sex, OwnBox::BornDate, OwnBox::BornPlace, OwnBox::DeadDate, OwnBox::DeadPlace, OwnBox::Note};
// Stores the box's text into the shown individual's field; a date the test refuses is
// told and left in the box, which gets the focus back.
void StoreOwnBox(MainView& main, OwnBox box);
// The box holds an edit not yet stored: typed since it was last shown or stored; for the
// sex box also a choice from its list.
bool OwnBoxPending(MainView& main, OwnBox box);
