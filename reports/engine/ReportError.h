#pragma once
// A report that could not be produced: the text says why, for the user.
#include <QString>
#include <stdexcept>

class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& text) : std::runtime_error(text.toStdString()),
                                                text_(text) {}
    const QString& text() const { return text_; }

    // The user stopped the report before it was done; `text` says what was left undone.
    static ReportError cancelled(const QString& text = QStringLiteral("The report was cancelled."))
    {
        ReportError e(text);
        e.cancelled_ = true;
        return e;
    }
    bool isCancelled() const { return cancelled_; }

private:
    QString text_;
    bool cancelled_ = false;
};
