// The input filter of phone-number fields, as a validator that rewrites every edit (typing and pasting alike).
// Money and count fields are AppNumberField's (core/widgets/app_number_field.h).
#pragma once

#include <QValidator>

class AppInputFormatters
{
public:
    // ASCII digits only, at most 11 of them: other characters are dropped, extra digits cut. Returns a new
    // validator owned by `parent`.
    static QValidator *phone(QObject *parent);
};
