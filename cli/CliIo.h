#pragma once
// Output of lineary-cli: results on stdout, messages and progress on stderr, as UTF-8.
// Progress is shown only when stderr is a terminal, so that logs and pipes stay clean.
// What goes to a terminal has its control characters escaped (see TerminalText.h).
#include <QString>
#include <cstdio>

namespace cli {

class Io {
public:
    Io(std::FILE* out = stdout, std::FILE* err = stderr);
    ~Io();

    void out(const QString& text);
    bool outIsTerminal() const { return outTerminal_; }
    // Pushes out what stdout still holds; false, with the reason on stderr, when any of
    // the output could not be written (a full disk, a closed pipe).
    bool finishOut();
    void err(const QString& text);
    // "lineary-cli: <message>" on stderr, after any progress line.
    void fail(const QString& message);

    // A callback for GEDCOM work: draws "phase... NN%" over itself on a terminal, and
    // returns false once the user pressed Ctrl+C (or SIGTERM or SIGHUP came), so the work
    // stops and cleans up.
    bool progress(int percent, const QString& phase);
    void endProgress();
    bool interrupted() const;

private:
    std::FILE* out_;
    std::FILE* err_;
    bool terminal_;
    bool outTerminal_;
    int outError_ = 0; // errno of the first write to stdout that failed
    bool drawn_ = false;
    bool terminationCaught_ = false;
    QString lastLine_;
};

} // namespace cli
