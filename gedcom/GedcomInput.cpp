#include "gedcom/GedcomInput.h"

#include "gedcom/GedcomError.h"
#include "gedcom/GedcomImport.h"
#include "gedcom/GedcomReader.h"
#include "gedcom/GedcomText.h"
#include "gedcom/Utf8.h"

#include <QDir>
#include <QFile>
#include <QHashFunctions>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace gedcom {
namespace {

// Every block but the last is read whole, so that each reading of the same bytes makes the
// same blocks and the same check sum.
constexpr qsizetype BlockBytes = qsizetype(4) << 20;
// What decodeGedcomBytes looks at for the CHAR line.
constexpr qsizetype HeadBytes = 64 * 1024;

// Where a piece may end: after a line end that text follows, so that neither a pair of
// line ends (CR LF, LF CR) nor the count of lines depends on where the pieces were cut.
qsizetype lastCut(const QByteArray& b)
{
    for (qsizetype k = b.size() - 2; k >= 0; --k) {
        const char c = b[k], d = b[k + 1];
        if ((c == '\n' || c == '\r') && d != '\n' && d != '\r')
            return k + 1;
    }
    return -1;
}

bool hasHigh(const char* p, qsizetype n)
{
    return std::any_of(p, p + n, [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

} // namespace

GedcomInput::GedcomInput(const QString& path) : shown_(QDir::toNativeSeparators(path))
{
    auto unreadable = [&](int err) {
        return GedcomError(QStringLiteral("The GEDCOM file '%1' cannot be read: %2.").arg(shown_, QString::fromLocal8Bit(strerror(err))));
    };
    // Without O_NONBLOCK, opening a pipe would wait for a writer before it could be refused.
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0)
        throw unreadable(errno);
    try {
        struct stat st {};
        if (::fstat(fd_, &st) != 0)
            throw unreadable(errno);
        if (S_ISDIR(st.st_mode))
            throw GedcomError(QStringLiteral("'%1' is a folder, not a GEDCOM file.").arg(shown_));
        if (!S_ISREG(st.st_mode))
            throw GedcomError(QStringLiteral("'%1' is a device or a pipe, not a GEDCOM file.").arg(shown_));
        size_ = st.st_size;
        if (size_ > MaxGedcomFileBytes)
            throw GedcomError(QStringLiteral("The GEDCOM file '%1' is larger than %2 MB, more than can be imported.")
                                  .arg(shown_)
                                  .arg(MaxGedcomFileBytes / (1024 * 1024)));
        // UTF-16 and its byte order marks are read whole; whatever else may be UTF-8.
        QByteArray first;
        readBlock(first);
        const auto u = [&](qsizetype i) { return i < first.size() ? static_cast<unsigned char>(first[i]) : 0x100u; };
        const bool utf16 = (u(0) == 0xFF && u(1) == 0xFE) || (u(0) == 0xFE && u(1) == 0xFF)
                           || (first.size() >= 2 && ((u(0) != 0 && u(1) == 0) || (u(0) == 0 && u(1) != 0)));
        if (utf16) {
            readWhole();
        } else {
            streaming_ = true;
            rewind();
        }
    } catch (...) {
        ::close(fd_);
        throw;
    }
}

GedcomInput::GedcomInput(const QByteArray& bytes)
{
    const DecodedText d = decodeGedcomBytes(bytes);
    // Bytes read as UTF-8 (or ASCII) throughout, without a byte order mark in front, are
    // their text already: they go to the reader as they are.
    bool asTheyAre = false;
    if (!bytes.startsWith("\xEF\xBB\xBF") && (d.encoding == QLatin1String("UTF-8") || d.encoding == QLatin1String("ASCII"))) {
        QStringDecoder check(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        std::vector<QChar> out(static_cast<size_t>(check.requiredSpace(bytes.size())));
        check.appendToBuffer(out.data(), bytes);
        asTheyAre = !check.hasError();
    }
    asTheyAre_ = asTheyAre;
    if (asTheyAre)
        whole_ = bytes;
    else
        keepWhole(d.text);
    encoding_ = d.encoding;
    warnings_ = d.warnings;
}

GedcomInput::~GedcomInput()
{
    if (fd_ >= 0)
        ::close(fd_);
}

qsizetype GedcomInput::readBlock(QByteArray& into)
{
    const qsizetype from = into.size();
    qsizetype got = 0;
    while (got < BlockBytes) {
        // The file may still grow while it is read: never more than the bound and one byte.
        const qint64 room = MaxGedcomFileBytes + 1 - (consumed_ + from + got);
        if (room <= 0)
            throw GedcomError(QStringLiteral("The GEDCOM file '%1' is larger than %2 MB, more than can be imported.")
                                  .arg(shown_)
                                  .arg(MaxGedcomFileBytes / (1024 * 1024)));
        const qsizetype want = static_cast<qsizetype>(std::min<qint64>(BlockBytes - got, room));
        into.resize(from + got + want);
        const ssize_t n = ::read(fd_, into.data() + from + got, static_cast<size_t>(want));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int err = errno;
            into.resize(from + got);
            throw GedcomError(QStringLiteral("The GEDCOM file '%1' cannot be read: %2.").arg(shown_, QString::fromLocal8Bit(strerror(err))));
        }
        if (n == 0)
            break;
        got += n;
    }
    into.resize(from + got);
    return got;
}

void GedcomInput::readWhole()
{
    if (::lseek(fd_, 0, SEEK_SET) != 0)
        throw GedcomError(QStringLiteral("The GEDCOM file '%1' cannot be read: %2.").arg(shown_, QString::fromLocal8Bit(strerror(errno))));
    consumed_ = 0;
    pending_.clear();
    QByteArray bytes;
    bytes.reserve(static_cast<qsizetype>(size_) + 1);
    while (readBlock(bytes) == BlockBytes) {
    }
    DecodedText d = decodeGedcomBytes(bytes);
    bytes = QByteArray();
    keepWhole(d.text);
    d.text = QString();
    encoding_ = d.encoding;
    warnings_ = d.warnings;
    streaming_ = false;
    atStart_ = true;
}

void GedcomInput::keepWhole(const QString& text)
{
    whole_.clear();
    whole_.reserve(text.size() + text.size() / 4);
    appendUtf8Lossless(whole_, text);
    whole_.squeeze();
}

void GedcomInput::rewind()
{
    atStart_ = true;
    done_ = false;
    if (!streaming_)
        return;
    if (::lseek(fd_, 0, SEEK_SET) != 0)
        throw GedcomError(QStringLiteral("The GEDCOM file '%1' cannot be read: %2.").arg(shown_, QString::fromLocal8Bit(strerror(errno))));
    consumed_ = 0;
    pending_.clear();
    hash_ = 0;
    high_ = false;
    // As strictUtf8 reads a whole file, but across the pieces.
    decoder_.emplace(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
}

bool GedcomInput::nextWhole(QByteArray& piece)
{
    if (!atStart_)
        return false;
    atStart_ = false;
    piece = whole_;
    return true;
}

namespace {

bool startsWithBom(const QByteArray& b, qsizetype at)
{
    return b.size() - at >= 3 && b[at] == '\xEF' && b[at + 1] == '\xBB' && b[at + 2] == '\xBF';
}

// The bytes of a character that the end of the file cuts short: the decoder waits for the
// rest, which never comes, so they are no text.
qsizetype cutShortAtEnd(const char* p, qsizetype n)
{
    for (qsizetype back = 1; back <= std::min<qsizetype>(3, n); ++back) {
        const auto b = static_cast<unsigned char>(p[n - back]);
        if ((b & 0xC0) == 0x80)
            continue;
        const qsizetype len = b >= 0xF0 ? 4 : (b >= 0xE0 ? 3 : (b >= 0xC0 ? 2 : 1));
        return len > back ? back : 0;
    }
    return 0;
}

} // namespace

bool GedcomInput::next(QByteArray& piece)
{
    if (!streaming_)
        return nextWhole(piece);
    for (;;) {
        qsizetype cut = done_ ? pending_.size() : lastCut(pending_);
        // A line longer than any the reader takes goes to it whole, which refuses it.
        if (cut < 0 && pending_.size() > 3 * MaxGedcomLineLength + 3)
            cut = pending_.size();
        if (cut > 0) {
            const bool first = consumed_ == 0;
            qsizetype skip = 0;
            if (first) {
                // To the end of the character that the head's last byte belongs to.
                qsizetype end = std::min(HeadBytes, pending_.size());
                while (end < pending_.size() && (static_cast<unsigned char>(pending_[end]) & 0xC0) == 0x80)
                    ++end;
                head_ = pending_.left(end);
                // A byte order mark, and a second one behind it (files joined by a tool
                // that adds one), are no text.
                if (startsWithBom(pending_, 0))
                    skip = startsWithBom(pending_, 3) && cut >= 6 ? 6 : 3;
            }
            if (!high_)
                high_ = hasHigh(pending_.constData(), cut);
            const QByteArrayView bytes = QByteArrayView(pending_).sliced(skip, cut - skip);
            // Checked a slice at a time, so that what the check writes stays in the cache;
            // the decoder carries a character cut by a slice's end over to the next.
            constexpr qsizetype Slice = 64 * 1024;
            checked_.resize(static_cast<size_t>(decoder_->requiredSpace(Slice)));
            for (qsizetype at = 0; at < bytes.size() && !decoder_->hasError(); at += Slice)
                decoder_->appendToBuffer(checked_.data(), bytes.sliced(at, std::min(Slice, bytes.size() - at)));
            if (decoder_->hasError()) {
                if (passes_ > 0)
                    throwChanged();
                // Not UTF-8 after all: the whole file, as decodeGedcomBytes makes sense of it.
                readWhole();
                throw Restart{};
            }
            const qsizetype end = cut - (done_ && cut == pending_.size() ? cutShortAtEnd(bytes.data(), bytes.size()) : 0);
            // The piece takes the block's buffer; only the part of a line after the cut is copied.
            QByteArray rest = pending_.sliced(cut);
            piece = std::move(pending_);
            piece.truncate(end);
            if (skip > 0)
                piece.remove(0, skip);
            pending_ = std::move(rest);
            consumed_ += cut;
            return true;
        }
        if (done_) {
            if (passes_++ == 0) {
                firstHash_ = hash_;
                firstLength_ = consumed_;
                // The encoding and warnings of the whole file depend only on its first bytes,
                // on whether it has bytes beyond ASCII anywhere, and on its being UTF-8.
                QByteArray sample = head_;
                if (high_ && !hasHigh(sample.constData(), sample.size()))
                    sample += "\xC3\xA9";
                const DecodedText d = decodeGedcomBytes(sample);
                encoding_ = d.encoding;
                warnings_ = d.warnings;
            } else if (hash_ != firstHash_ || consumed_ != firstLength_) {
                throwChanged();
            }
            return false;
        }
        const qsizetype before = pending_.size();
        const qsizetype got = readBlock(pending_);
        hash_ = qHashBits(pending_.constData() + before, static_cast<size_t>(got), hash_);
        if (got < BlockBytes)
            done_ = true;
    }
}

void GedcomInput::throwChanged() const
{
    throw GedcomError(QStringLiteral("The GEDCOM file '%1' changed while it was read; nothing was imported.").arg(shown_));
}

int GedcomInput::percentDone(int readerPercent) const
{
    if (!streaming_)
        return readerPercent;
    return size_ <= 0 ? 100 : static_cast<int>(std::min<qint64>(100, consumed_ * 100 / size_));
}

QString GedcomInput::encoding() const { return encoding_; }
QStringList GedcomInput::warnings() const { return warnings_; }

} // namespace gedcom
