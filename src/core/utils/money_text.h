// How a money figure is written once its number has been formatted: the yuan sign in front and, for a negative
// amount, the minus sign before the yuan sign ("-¥3,386.00"), the way a loss or a debit balance reads on the home
// page. Screens whose own rule writes "¥-20" keep their rule and do not come here.
#pragma once

#include <QString>

// "¥" and the formatted amount. A leading "-" (ASCII or U+2212) before a digit or point moves in front of the
// "¥"; on an amount whose digits are all zero ("-0", "-0.00", as fixed-point rounding leaves for -0.001) it is
// dropped, so no "-¥0.00" shows. Any other text (a range, a word) simply gets the "¥" in front.
QString yuanText(const QString &formattedAmount);

// The amount in fixed-point notation with `decimals` decimals, without the minus that rounding leaves on an amount
// that shows as zero ("0.00" for -0.001, "0" for -0.0).
QString fixedAmount(double amount, int decimals);
