#pragma once
// What a relation command or dialog refuses before it writes anything, and what the
// window's lists show afterwards. Each check takes what the window shows and answers
// with the message to give, or nothing when the input may go on.
#include <QString>
#include <QStringList>
#include <optional>

namespace familyops {

struct Refusal {
    enum class Tone {
        Information,
        Warning
    };
    QString prompt;
    QString title;
    Tone tone = Tone::Information;
};

using Check = std::optional<Refusal>;

// The commands, by the lists of the individual shown.
Check CanAddParents(const QStringList& parents);
Check CanAddSibling(const QStringList& siblings);
Check CanAddChild(const QStringList& children);
Check CanAddSpouse(const QStringList& spouses);
// The period button, with the selected spouse line (-1 for none).
Check CanEditPeriod(const QString& individual, const QStringList& spouses, int selectedRow);

// The dialogs, by the names entered (trimmed) and the list they go into.
Check CheckParentNames(const QString& father, const QString& mother);
Check CheckNewSibling(const QString& name, const QStringList& siblings);
Check CheckNewChild(const QString& name, const QStringList& children);
Check CheckNewSpouse(const QString& name, const QStringList& spouses);

// After a child was added with another parent: whether the individual's spouse list
// gains that parent's line, as the individual's spouse slots have gained the name.
bool SpouseListGainsOtherParent(const QStringList& spouses, const QString& otherParent);

} // namespace familyops
