#pragma once
// Writes GEDCOM lines as UTF-8. Text values are escaped by the version's rule, broken
// into CONT lines at their line ends, and in 5.5.1 into CONC lines so that no line is
// longer than 255 bytes; a CONC split never falls inside a character (nor an "@@"
// escape) and avoids blanks at either side of the split, which some readers drop.
#include <QByteArray>
#include <QString>

namespace gedcom {

enum class GedcomVersion {
    V551,
    V70
};

class GedcomWriter {
public:
    explicit GedcomWriter(GedcomVersion version);

    // A record line: "0 @xref@ TAG".
    void record(const QString& xref, const QLatin1StringView tag, const QString& value = QString());
    void record(const QByteArray& xref, const QLatin1StringView tag, const QString& value = QString());
    // A line with a text value (may hold line ends).
    void text(int level, const QLatin1StringView tag, const QString& value);
    // A one-line value (a name, place, date): escaped, line ends made blanks, never split.
    void plain(int level, const QLatin1StringView tag, const QString& value = QString());
    void plain(int level, const QLatin1StringView tag, QStringView value);
    // A one-line value already in UTF-8 that needs no escaping (a date, a number).
    void plainUtf8(int level, const QLatin1StringView tag, QByteArrayView value);
    void pointer(int level, const QLatin1StringView tag, const QString& xref);
    void pointer(int level, const QLatin1StringView tag, const QByteArray& xref);

    QByteArray& bytes() { return out_; }
    static constexpr int MaxLineBytes = 255;

private:
    void startLine(int level, const QString& xref, const QLatin1StringView tag);
    void startLine(int level, const QByteArray& xref, const QLatin1StringView tag);
    void physicalLine(int level, const QString& xref, const QLatin1StringView tag, QStringView value, bool first);

    void appendUtf8(QStringView s);

    GedcomVersion version_;
    QByteArray out_;
};

} // namespace gedcom
