/*
 * Checks the fixed-width text of days and times, including what null values give.
 */
#include "core/utils/date_text.h"

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <gtest/gtest.h>

TEST(DateText, DaysArePaddedToFourTwoAndTwoDigits)
{
    const struct {
        QDate day;
        const char *text;
    } cases[] = {
        {QDate(2026, 3, 7), "2026-03-07"},
        {QDate(2026, 12, 31), "2026-12-31"},
        {QDate(987, 3, 4), "0987-03-04"},
        {QDate(), "0000-00-00"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(dayText(c.day), QString::fromLatin1(c.text)) << c.text;
}

TEST(DateText, TimesToTheMinuteTheSecondAndTheMillisecond)
{
    // Single-digit parts and 21 milliseconds show the zero padding: 9 becomes "09" and 21 becomes
    // ".021".
    const QDateTime time(QDate(2026, 3, 7), QTime(9, 5, 4, 21));
    EXPECT_EQ(minuteText(time), QStringLiteral("2026-03-07 09:05"));
    EXPECT_EQ(secondText(time), QStringLiteral("2026-03-07 09:05:04"));
    EXPECT_EQ(millisecondStamp(time), QStringLiteral("2026-03-07T09:05:04.021"));
    // A null time gives an empty text, unlike a null day, which gives zeros in the test above.
    EXPECT_EQ(minuteText(QDateTime()), QString());
    EXPECT_EQ(secondText(QDateTime()), QString());
}
