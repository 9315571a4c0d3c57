/*
 * Sends results to one stream and messages to the other, and keeps a progress line that redraws
 * itself. A signal only sets a flag; progress() hands it to the running work as false, and the
 * work is left to stop by itself. err() removes the progress line before it writes, but out() does
 * not, so a caller ends the progress first. out() remembers its first failed write and finishOut()
 * reports it.
 */
#include "cli/CliIo.h"

#include "cli/TerminalText.h"

#include <cerrno>
#include <cstring>
#include <csignal>
#include <unistd.h>

namespace cli {
namespace {

// Not set back anywhere, so once a signal has come every later progress() call returns false.
volatile std::sig_atomic_t g_interrupted = 0;

void onInterrupt(int) { g_interrupted = 1; }

} // namespace

Io::Io(std::FILE* out, std::FILE* err) : out_(out),
                                         err_(err),
                                         terminal_(::isatty(::fileno(err)) == 1),
                                         outTerminal_(::isatty(::fileno(out)) == 1)
{
    // Ctrl+C asks long work to stop at its next step, which removes what it started.
    struct sigaction sa {};
    sa.sa_handler = onInterrupt;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
}

Io::~Io()
{
    endProgress();
    std::fflush(out_);
    std::fflush(err_);
}

void Io::out(const QString& text)
{
    const QByteArray b = (outTerminal_ ? escapeControls(text, true) : text).toUtf8();
    // The first failure is kept; EIO stands in when errno says nothing, since 0 means no failure.
    if (std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), out_) != static_cast<size_t>(b.size()) && outError_ == 0)
        outError_ = errno != 0 ? errno : EIO;
}

bool Io::finishOut()
{
    // stdio buffers the output, so a full disk may show only at this flush although each fwrite
    // went well.
    if (std::fflush(out_) != 0 && outError_ == 0)
        outError_ = errno != 0 ? errno : EIO;
    if (outError_ == 0 && std::ferror(out_))
        outError_ = EIO;
    if (outError_ == 0)
        return true;
    fail(QStringLiteral("the output cannot be written: %1.").arg(QString::fromLocal8Bit(std::strerror(outError_))));
    return false;
}

void Io::err(const QString& text)
{
    endProgress();
    const QByteArray b = (terminal_ ? escapeControls(text, true) : text).toUtf8();
    std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), err_);
}

void Io::fail(const QString& message)
{
    err(QStringLiteral("lineary-cli: ") + message + (message.endsWith(QLatin1Char('\n')) ? QString() : QStringLiteral("\n")));
}

bool Io::interrupted() const { return g_interrupted != 0; }

bool Io::progress(int percent, const QString& phase)
{
    // Work that is asked to stop cleans up after itself; a system shutting down or a closed
    // session asks as Ctrl+C does, once there is work to stop.
    if (!terminationCaught_) {
        struct sigaction sa {};
        sa.sa_handler = onInterrupt;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGTERM, &sa, nullptr);
        sigaction(SIGHUP, &sa, nullptr);
        terminationCaught_ = true;
    }
    if (terminal_) {
        const QString line = QStringLiteral("%1... %2%").arg(phase).arg(percent, 3);
        // At 7 percent the line reads "Copying...   7%", the number padded to three places; an
        // unchanged line is not written again.
        if (line != lastLine_) {
            const QByteArray b = (QStringLiteral("\r\x1b[K") + line).toUtf8();
            std::fwrite(b.constData(), 1, static_cast<size_t>(b.size()), err_);
            std::fflush(err_);
            lastLine_ = line;
            drawn_ = true;
        }
    }
    return g_interrupted == 0;
}

void Io::endProgress()
{
    if (drawn_) {
        std::fputs("\r\x1b[K", err_);
        std::fflush(err_);
        drawn_ = false;
        // Forgotten so that the same line is drawn again after a message has cut in.
        lastLine_.clear();
    }
}

} // namespace cli
