#pragma once
// A report that could not be produced: the text says why, for the user.
#include <QString>
#include <stdexcept>

class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& text) : std::runtime_error(text.toStdString()),
                                                text_(text) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};
