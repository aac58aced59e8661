// Input filters of money, phone-number and integer fields, as validators that rewrite or refuse every edit
// (typing and pasting alike). Each call returns a new validator owned by `parent`.
#pragma once

#include <QValidator>

class AppInputFormatters
{
public:
    // ASCII digits with at most one point; "." alone becomes "0."; anything else is refused (the field keeps
    // its old value). No limit on the digits before or after the point.
    static QValidator *money(QObject *parent);
    // ASCII digits only, at most 11 of them: other characters are dropped, extra digits cut.
    static QValidator *phone(QObject *parent);
    // ASCII digits only: other characters are dropped.
    static QValidator *integer(QObject *parent);
};
