/*
 * Decides whether a relation command may start and whether the names entered for it may be stored,
 * judging only by the lists and text passed in. An empty result lets the caller go on; a Refusal
 * carries the prompt, title and tone to show. Capacity and duplicate checks each go through one
 * shared helper, so most public functions just supply a list, a limit and the wording.
 */
#include "family/InputChecks.h"

#include "db/Schema.h"
#include "family/RelationGroups.h"

namespace familyops {

namespace {

Refusal inform(const QString& prompt, const QString& title) { return {prompt, title, Refusal::Tone::Information}; }

// A list holds each name once, compared exactly.
Check alreadyListed(const QString& name, const QStringList& list, const QString& relative, const QString& title)
{
    if (!list.contains(name))
        return std::nullopt;
    return inform(QStringLiteral("The current individual already has a %1 with the same name.").arg(relative), title);
}

// A relation group holds so many names; the record has no slot for one more.
Check whenFull(const QStringList& list, int capacity, const QString& prompt, const QString& title)
{
    // The test comes before the new name is added, so a list exactly at capacity is refused: with
    // a capacity of 5, four names pass and five do not.
    if (list.size() < capacity)
        return std::nullopt;
    return inform(prompt, title);
}

} // namespace

Check CanAddParents(const QStringList& parents)
{
    // LineOf reads a missing line as empty text, so an empty list passes, and so does one with
    // only the father filled in.
    if (!LineOf(parents, 0).isEmpty() && !LineOf(parents, 1).isEmpty())
        return inform(QStringLiteral("A person cannot have more than two parents"), QStringLiteral("Addtion of Parents"));
    return std::nullopt;
}

Check CanAddSibling(const QStringList& siblings)
{
    // The number in the prompt is fixed text while the limit comes from the schema, so changing
    // the limit means changing the wording too.
    return whenFull(siblings, schema::MaxSiblings, QStringLiteral("There are already 15 brothers/sisters. You cannot add more."),
                    QStringLiteral("Addition of Brothers/Sisters"));
}

Check CanAddChild(const QStringList& children)
{
    return whenFull(children, schema::MaxChildren,
                    QStringLiteral("There are already 15 children. This is the maxmum the program can handle for each record"),
                    QStringLiteral("Addition of Children"));
}

Check CanAddSpouse(const QStringList& spouses)
{
    return whenFull(spouses, schema::MaxSpouses,
                    QStringLiteral("There are already 5 spouses. This is the maxmum the program can handle for each record"),
                    QStringLiteral("Addition of Spouses"));
}

Check CanEditPeriod(const QString& individual, const QStringList& spouses, int selectedRow)
{
    // An empty list has no selected line either, so it is tested first; otherwise the user would
    // be told to select a spouse who is not there.
    if (spouses.isEmpty())
        return inform(QStringLiteral("Enter ") + individual + QStringLiteral("'s spouse first, please."),
                      QStringLiteral("Period of Marriage"));
    if (selectedRow < 0)
        return inform(QStringLiteral("Select ") + individual + QStringLiteral("'s spouse first, please."),
                      QStringLiteral("Period of Marriage"));
    return std::nullopt;
}

Check CheckParentNames(const QString& father, const QString& mother)
{
    if (father.isEmpty() && mother.isEmpty())
        return inform(QStringLiteral("Enter father's and/or mother's name(s), please"), QStringLiteral("Enter Parents"));
    // Two empty names were refused above, so equality here means the same name was entered twice.
    if (father == mother)
        return Refusal{QStringLiteral("Duplacte names!"), QStringLiteral("Enter Parents"), Refusal::Tone::Warning};
    return std::nullopt;
}

Check CheckNewSibling(const QString& name, const QStringList& siblings)
{
    return alreadyListed(name, siblings, QStringLiteral("brother/sister"), QStringLiteral("Add a Brother/Sister"));
}

Check CheckNewChild(const QString& name, const QStringList& children)
{
    return alreadyListed(name, children, QStringLiteral("child"), QStringLiteral("Add a Child"));
}

Check CheckNewSpouse(const QString& name, const QStringList& spouses)
{
    return alreadyListed(name, spouses, QStringLiteral("spouse"), QStringLiteral("Add a Spouse"));
}

bool SpouseListGainsOtherParent(const QStringList& spouses, const QString& otherParent)
{
    return !otherParent.isEmpty() && spouses.size() < schema::MaxSpouses && !spouses.contains(otherParent);
}

} // namespace familyops
