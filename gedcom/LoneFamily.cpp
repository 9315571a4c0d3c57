#include "gedcom/LoneFamily.h"

#include "gedcom/RemarkLines.h"

namespace gedcom {
namespace {

const QLatin1StringView kLine("Family without spouse or children: yes");

} // namespace

const QString& loneFamilyLine()
{
    static const QString line = kLine.toString();
    return line;
}

int loneFamiliesIn(const QString& remark)
{
    int count = 0;
    // A line that goes on after the label is remark text of the user's, not such a family.
    forEachLabelledLine(remark, kLine, [&](qsizetype at, qsizetype end) {
        count += end - at == kLine.size() ? 1 : 0;
        return false;
    });
    return count;
}

} // namespace gedcom
