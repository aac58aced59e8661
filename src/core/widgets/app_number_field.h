// The two number fields of every form: a money field (prices, costs, amounts, fees) and a count field
// (quantities, stock). Each is a QLineEdit given one validator that rewrites or refuses every edit, typing and
// pasting alike, and the readers that tell what a field's text means at a save.
#pragma once

#include <QString>

#include <optional>

class QLineEdit;

namespace AppNumberField {

// A money field takes digits with at most one decimal point and at most two decimals; no sign. A Chinese input
// method's full-width forms are read as ASCII ("９９" becomes "99", "．" a point, "，" a grouping comma);
// grouping commas and blanks around the text are dropped ("1,200" pasted becomes "1200"); a lone "." becomes
// "0.". Any other edit, typed or pasted, is refused whole: the field keeps its text and a toast says what the
// field takes ("1e9" pasted never becomes "19").
void makeMoney(QLineEdit *field);
// A count field takes digits only, at most 9 (so every count fits an int), read and refused the same way.
void makeCount(QLineEdit *field);

// What a money text means at a save: full-width forms read as ASCII, trimmed, commas dropped, then digits with an
// optional fraction (".5", "12." read too); none for a blank text or anything else ("abc", "-5", "1.2.3", "1e3",
// "inf").
std::optional<double> moneyValue(const QString &text);
// What a count text means at a save: read the same way, 1 to 9 digits; none otherwise ("", "abc", "-3", "2.5",
// a count beyond 999999999).
std::optional<int> countValue(const QString &text);

} // namespace AppNumberField
