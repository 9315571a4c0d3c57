#pragma once
// A masked edit box: a text box that takes only what its mask allows, with the mask's
// literals fixed in place and a prompt character in every position not yet typed.
//
// Mask characters: "#" a digit, "9" a digit or nothing, "?" a letter, "A" a letter or
// digit, "&" any character, "C" any character or nothing, "\" makes the next character a
// literal; every other character is a literal, skipped while typing.
#include <QLineEdit>

class MaskEdBox : public QLineEdit {
    Q_OBJECT
public:
    explicit MaskEdBox(QWidget* parent = nullptr);

    void setMask(const QString& mask);
    const QString& Mask() const { return mask_; }
    void setPromptChar(QChar prompt);
    QChar PromptChar() const { return prompt_; }

    // The whole text as shown: literals included and the prompt character in every
    // position not typed, e.g. "1948, 03, __".
    QString Text() const { return displayText(); }

private:
    void apply();
    QString mask_;
    QChar prompt_ = QLatin1Char('_');
};
