/*
 * Reads integer texts and checks input boxes against their validators. ParseInteger skips leading
 * blanks and takes a sign and a base prefix. It then folds each digit into a negative running
 * value, so every value down to the smallest 64-bit one parses. Any other character, a trailing
 * blank included, gives nothing. The two HoldsTypableText overloads run a box's validator on a
 * copy of its text, and UntypableText applies them to boxes in the order given.
 */
#include "ui/common/IntegerText.h"

#include <QAbstractSpinBox>
#include <QLineEdit>
#include <QValidator>

namespace velkor::ui {

std::optional<std::int64_t> ParseInteger(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' ')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i < text.size() && text[i] == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == QLatin1Char('0') &&
               (text[i + 1] == QLatin1Char('x') || text[i + 1] == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    // A sign or prefix with no digits after it, such as "-", "$" or "0x", is not a number.
    if (i >= text.size()) return std::nullopt;
    // Accumulate as a negative number so that the smallest 64-bit value fits.
    std::int64_t value = 0;
    const std::int64_t limit = INT64_MIN;
    for (; i < text.size(); ++i) {
        const int digit = QChar(text[i]).isDigit() ? text[i].digitValue()
                          : base == 16 && text[i].toLower() >= QLatin1Char('a') && text[i].toLower() <= QLatin1Char('f')
                              ? text[i].toLower().unicode() - 'a' + 10
                              : -1;
        if (digit < 0 || digit >= base) return std::nullopt;
        // Refuses a digit that would take value*base-digit below INT64_MIN: in
        // "9223372036854775809" the last digit fails here.
        if (value < (limit + digit) / base) return std::nullopt;
        value = value * base - digit;
    }
    if (!negative) {
        // "9223372036854775808" ends at INT64_MIN, which has no positive counterpart.
        if (value == INT64_MIN) return std::nullopt;
        value = -value;
    }
    return value;
}

QString NotAnIntegerText(const QString& text) { return QStringLiteral("'%1' is not a valid integer value").arg(text); }

bool HoldsTypableText(const QLineEdit& box) {
    const QValidator* validator = box.validator();
    if (!validator) return true;
    QString text = box.text();
    // validate may change the text and position it is given, so it works on a copy with the cursor
    // at the end.
    int pos = static_cast<int>(text.size());
    // A keyboard edit is undone only when the validator refuses it outright: a text on its way
    // to a valid one (Intermediate) can be typed.
    return validator->validate(text, pos) != QValidator::Invalid;
}

bool HoldsTypableText(const QAbstractSpinBox& box) {
    QString text = box.text();
    int pos = static_cast<int>(text.size());
    return box.validate(text, pos) != QValidator::Invalid;
}

std::optional<QString> UntypableText(std::initializer_list<const QWidget*> boxes) {
    for (const QWidget* box : boxes) {
        if (const auto* edit = qobject_cast<const QLineEdit*>(box); edit && !HoldsTypableText(*edit)) return edit->text();
        if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(box); spin && !HoldsTypableText(*spin))
            return spin->text();
    }
    return std::nullopt;
}

}  // namespace velkor::ui
