// Numbers, codes, dates, amounts and sizes on a right-to-left page: each keeps its order and its signs their side,
// read from the order Qt lays the characters out in (a right-to-left paragraph, as the Uyghur pages are).
#include "core/localization/left_to_right_runs.h"

#include <QFont>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

// The text's visible characters from left to right as a right-to-left paragraph lays them out.
QString seenFromTheLeft(const QString &text)
{
    QTextLayout layout(text, QFont());
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(100000);
    layout.endLayout();
    QList<std::pair<qreal, QChar>> placed;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.category() == QChar::Other_Format || c.isSpace())
            continue;
        const QList<QGlyphRun> runs = line.glyphRuns(i, 1);
        if (!runs.isEmpty() && !runs.first().positions().isEmpty())
            placed.append({runs.first().positions().first().x(), c});
    }
    std::sort(placed.begin(), placed.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QString seen;
    for (const auto &[x, c] : placed)
        seen += c;
    return seen;
}

} // namespace

TEST(LeftToRightRuns, EachRunKeepsItsOrderInARightToLeftParagraph)
{
    const QString uy = QStringLiteral("ئا"); // a Uyghur word around the runs
    struct Case {
        QString text;
        QString seen; // the visible characters from the left, spaces left out
    };
    const QList<Case> cases{
        {QStringLiteral("-300"), QStringLiteral("-300")},
        {QStringLiteral("+80"), QStringLiteral("+80")},
        {QStringLiteral("-¥4,086.00"), QStringLiteral("-¥4,086.00")},
        {QStringLiteral("2026-12-30 10:20:20"), QStringLiteral("2026-12-3010:20:20")},
        {QStringLiteral("50×30"), QStringLiteral("50×30")},
        {QStringLiteral("50×30mm"), QStringLiteral("50×30mm")},
        {QStringLiteral("128 GB"), QStringLiteral("128GB")},
        {QStringLiteral("WX20260318101"), QStringLiteral("WX20260318101")},
        // In a sentence each run keeps its order; the sentence reads right to left around it.
        {QStringLiteral("61 / 236 ") + uy, QString(uy.at(1)) + uy.at(0) + QStringLiteral("61/236")},
        {uy + QStringLiteral(" -¥12 ") + uy, QString(uy.at(1)) + uy.at(0) + QStringLiteral("-¥12") + uy.at(1) + uy.at(0)},
    };
    for (const Case &c : cases) {
        const QString shown = leftToRightRuns(c.text, Qt::RightToLeft);
        EXPECT_EQ(seenFromTheLeft(shown), c.seen) << c.text.toStdString();
    }
    // Without the runs set apart the paragraph scatters them (what the pages showed before).
    EXPECT_NE(seenFromTheLeft(QStringLiteral("-300")), QStringLiteral("-300"));
    EXPECT_NE(seenFromTheLeft(QStringLiteral("2026-12-30 10:20")), QStringLiteral("2026-12-3010:20"));
}

TEST(LeftToRightRuns, LeavesLeftToRightLayoutsAndMarkedTextsAlone)
{
    EXPECT_EQ(leftToRightRuns(QStringLiteral("-300"), Qt::LeftToRight), QStringLiteral("-300"));
    EXPECT_EQ(leftToRightRuns(QString(), Qt::RightToLeft), QString());
    const QString once = leftToRightRuns(QStringLiteral("2026-12-30 10:20"), Qt::RightToLeft);
    EXPECT_EQ(leftToRightRuns(once, Qt::RightToLeft), once);
    // A text of two lines: each line a run of its own.
    EXPECT_EQ(leftToRightRuns(QStringLiteral("1\n2"), Qt::RightToLeft).count(QChar(0x2066)), 2);
    EXPECT_TRUE(holdsRightToLeftLetter(QStringLiteral("ab ئا")));
    EXPECT_FALSE(holdsRightToLeftLetter(QStringLiteral("华为 Mate 60 -¥12")));
}
