#include "gedcom/LoneFamily.h"

namespace gedcom {

const QString& loneFamilyLine()
{
    static const QString line = QStringLiteral("Family without spouse or children: yes");
    return line;
}

int loneFamiliesIn(const QString& remark)
{
    const QString& line = loneFamilyLine();
    if (remark.size() < line.size())
        return 0;
    int count = 0;
    for (qsizetype at = remark.indexOf(line); at >= 0; at = remark.indexOf(line, at + line.size())) {
        const qsizetype end = at + line.size();
        if ((at == 0 || remark[at - 1] == QLatin1Char('\n')) && (end == remark.size() || remark[end] == QLatin1Char('\n')))
            ++count;
    }
    return count;
}

} // namespace gedcom
