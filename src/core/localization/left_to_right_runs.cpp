#include "core/localization/left_to_right_runs.h"

#include <QString>
#include <QStringList>

namespace {
namespace left_to_right_runs {

constexpr char16_t kRightToLeftMark = 0x200F;
constexpr char16_t kLeftToRightIsolate = 0x2066;
constexpr char16_t kPopDirectionalIsolate = 0x2069;

// The character at `at` (a surrogate pair counts as one) and how many code units it takes.
std::pair<char32_t, qsizetype> at(const QString &text, qsizetype index)
{
    const QChar c = text.at(index);
    if (c.isHighSurrogate() && index + 1 < text.size() && text.at(index + 1).isLowSurrogate())
        return {QChar::surrogateToUcs4(c, text.at(index + 1)), 2};
    return {c.unicode(), 1};
}

QChar::Direction directionAt(const QString &text, qsizetype index)
{
    return QChar::direction(at(text, index).first);
}

bool isRightToLeft(QChar::Direction direction)
{
    return direction == QChar::DirR || direction == QChar::DirAL;
}

// A character a left-to-right run begins and ends with: a letter written left to right, a digit, a currency or
// percent sign.
bool anchorsRun(QChar::Direction direction)
{
    return direction == QChar::DirL || direction == QChar::DirEN || direction == QChar::DirAN
           || direction == QChar::DirET;
}

// Whether a run may begin at `index`: an anchor, or a plus or minus sign right before a digit or currency sign.
bool beginsRun(const QString &text, qsizetype index)
{
    const QChar::Direction direction = directionAt(text, index);
    if (anchorsRun(direction))
        return true;
    if (direction != QChar::DirES)
        return false;
    const qsizetype next = index + at(text, index).second;
    if (next >= text.size())
        return false;
    const QChar::Direction after = directionAt(text, next);
    return after == QChar::DirEN || after == QChar::DirET;
}

// What ends a run: a right-to-left letter, a line or paragraph break, a tab.
bool breaksRun(QChar::Direction direction)
{
    return isRightToLeft(direction) || direction == QChar::DirB || direction == QChar::DirS;
}

bool carriesDirectionControls(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069))
            return true;
    }
    return false;
}

QString isolated(QStringView run)
{
    QString out;
    out.reserve(run.size() + 2);
    out += QChar(kLeftToRightIsolate);
    out += run;
    out += QChar(kPopDirectionalIsolate);
    return out;
}

} // namespace left_to_right_runs
} // namespace

bool holdsRightToLeftLetter(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); i += left_to_right_runs::at(text, i).second)
        if (left_to_right_runs::isRightToLeft(left_to_right_runs::directionAt(text, i)))
            return true;
    return false;
}

QString leftToRightRuns(const QString &text, Qt::LayoutDirection layout)
{
    using namespace left_to_right_runs;
    if (layout != Qt::RightToLeft || text.isEmpty() || carriesDirectionControls(text))
        return text;
    if (!holdsRightToLeftLetter(text)) {
        // A value: each of its lines one left-to-right run of a right-to-left paragraph.
        QStringList lines = text.split(u'\n');
        for (QString &line : lines)
            line = line.isEmpty() ? line : QChar(kRightToLeftMark) + isolated(line);
        return lines.join(u'\n');
    }
    // A sentence of the page: its left-to-right runs isolated one by one, each from its first anchor to its last.
    QString out;
    out.reserve(text.size() + 8);
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype start = i;
        while (start < text.size() && !beginsRun(text, start))
            start += at(text, start).second;
        out += QStringView(text).mid(i, start - i);
        if (start >= text.size())
            break;
        qsizetype end = start + at(text, start).second;
        for (qsizetype j = end; j < text.size();) {
            const QChar::Direction direction = directionAt(text, j);
            if (breaksRun(direction))
                break;
            j += at(text, j).second;
            if (anchorsRun(direction))
                end = j;
        }
        out += isolated(QStringView(text).mid(start, end - start));
        i = end;
    }
    return out;
}
