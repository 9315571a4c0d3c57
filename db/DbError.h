#pragma once
// Record-store failures carry a number (as callers test for some of them) and a text for the user.
#include <QString>
#include <stdexcept>

class DbError : public std::runtime_error {
public:
    DbError(int number, const QString& text)
        : std::runtime_error(text.toStdString()),
          number_(number),
          text_(text) {}
    int number() const { return number_; }
    const QString& text() const { return text_; }

    // Numbers callers rely on.
    static constexpr int NoCurrentRecord = 3021;
    static constexpr int NoEditInProgress = 3020;
    static constexpr int RecordDeleted = 3167;
    static constexpr int CannotOpen = 3051;
    static constexpr int NotADatabase = 3343;
    static constexpr int FileNotFound = 3024;
    static constexpr int TypeMismatch = 3421;
    static constexpr int UnknownField = 3265;
    static constexpr int WriteFailed = 3197;
    static constexpr int Closed = 3420;
    static constexpr int Cancelled = 3059;
    static constexpr int SchemaRefused = 3712; // the file carries something that would run
    // A shared family's server refused a command because another program's ran at the same
    // time (a serialization failure or a deadlock); running it again may well succeed.
    static constexpr int Conflict = 3260;
    // A shared family's record stayed locked by another program's open command (its user
    // is still at one of its dialogs) for longer than a command waits. Running the
    // command again at once would only wait as long again, so it is the user's to repeat.
    static constexpr int Locked = 3218;

private:
    int number_;
    QString text_;
};
