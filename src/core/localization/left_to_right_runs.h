// Numbers, codes, dates, amounts and sizes on a right-to-left page. A right-to-left paragraph lays the digits of
// one number out left to right, but not what joins two of them: "2026-12-30 10:20" reads "10:20 2026-12-30",
// "-300" reads "300-", "50×30" reads "30×50". Every text a right-to-left page shows goes through here first, so
// that each such run keeps its own order and its sign and currency their side, whatever surrounds it.
#pragma once

#include <Qt>

class QString;

// `text` as a right-to-left page shows it (unchanged in a left-to-right layout). Each run of it that reads left to
// right (digits, Latin letters and the signs between them: "-¥4,086.00", "2026-12-30 10:20", "256GB", "50×30mm")
// is isolated as a left-to-right run. A text without any right-to-left letter (a code, an amount, a date, a Latin
// name) is one such run in a right-to-left paragraph: it keeps its order and stands on the page's side, as the
// texts around it do. A text that already carries direction controls, and an empty one, come back unchanged.
QString leftToRightRuns(const QString &text, Qt::LayoutDirection layout);

// Whether `text` holds a right-to-left letter (Uyghur, Arabic, Hebrew).
bool holdsRightToLeftLetter(const QString &text);
