/*
 * Translates the box's own mask characters into Qt's input mask and applies it together with the
 * prompt character whenever either changes.
 */
#include "platform/MaskEdBox.h"

namespace {

// The same mask in QLineEdit's input-mask language.
QString qtMask(const QString& mask)
{
    static const QString special = QStringLiteral("AaNnXx90Dd#HhBb><!\\;[]{}");
    QString out;
    for (qsizetype i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        switch (c.unicode()) {
        case '#': out += QLatin1Char('9'); break;
        case '9': out += QLatin1Char('0'); break;
        case '?': out += QLatin1Char('A'); break;
        case 'A': out += QLatin1Char('N'); break;
        case '&': out += QLatin1Char('X'); break;
        case 'C': out += QLatin1Char('x'); break;
        case '\\':
            // A backslash at the very end has nothing to make literal and is dropped.
            if (i + 1 < mask.size()) {
                out += QLatin1Char('\\');
                out += mask[++i];
            }
            break;
        default:
            // A literal that Qt would read as a mask character or separator is escaped; "####, ##,
            // ##" needs none and becomes "9999, 99, 99".
            if (special.contains(c))
                out += QLatin1Char('\\');
            out += c;
        }
    }
    return out;
}

} // namespace

MaskEdBox::MaskEdBox(QWidget* parent) : QLineEdit(parent) {}

void MaskEdBox::setMask(const QString& mask)
{
    mask_ = mask;
    apply();
}

void MaskEdBox::setPromptChar(QChar prompt)
{
    prompt_ = prompt;
    apply();
}

void MaskEdBox::apply()
{
    setInputMask(mask_.isEmpty() ? QString() : qtMask(mask_) + QLatin1Char(';') + prompt_);
    // At least four characters wide, plus two spare: a 12-character date mask gets room for 14
    // zeros and 12 pixels.
    const int chars = static_cast<int>(std::max<qsizetype>(mask_.size(), 4));
    setMinimumWidth(fontMetrics().horizontalAdvance(QString(chars + 2, QLatin1Char('0'))) + 12);
}
