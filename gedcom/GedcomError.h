#pragma once
// Failures of the GEDCOM import and export: a message for the user, and whether the
// user asked to stop (a cancel is no failure, and callers say nothing for it).
#include <QString>
#include <stdexcept>

namespace gedcom {

class GedcomError : public std::runtime_error {
public:
    explicit GedcomError(const QString& text, bool cancelled = false)
        : std::runtime_error(text.toStdString()),
          text_(text),
          cancelled_(cancelled) {}
    const QString& text() const { return text_; }
    bool cancelled() const { return cancelled_; }

    static GedcomError cancel() { return GedcomError(QStringLiteral("Cancelled."), true); }

private:
    QString text_;
    bool cancelled_;
};

} // namespace gedcom
