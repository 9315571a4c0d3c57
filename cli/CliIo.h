#pragma once
// Output of lineary-cli: results on stdout, messages and progress on stderr, as UTF-8.
// Progress is shown only when stderr is a terminal, so that logs and pipes stay clean.
#include <QString>
#include <cstdio>

namespace cli {

class Io {
public:
    Io(std::FILE* out = stdout, std::FILE* err = stderr);
    ~Io();

    void out(const QString& text);
    void err(const QString& text);
    // "lineary-cli: <message>" on stderr, after any progress line.
    void fail(const QString& message);

    // A callback for GEDCOM work: draws "phase... NN%" over itself on a terminal, and
    // returns false once the user pressed Ctrl+C, so the work stops and cleans up.
    bool progress(int percent, const QString& phase);
    void endProgress();
    bool interrupted() const;

private:
    std::FILE* out_;
    std::FILE* err_;
    bool terminal_;
    bool drawn_ = false;
    QString lastLine_;
};

} // namespace cli
