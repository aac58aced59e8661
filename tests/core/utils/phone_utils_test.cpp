/*
 * Checks that a dialable number is picked out of free text, and that dialling either hands a tel:
 * address to the system or copies the text to the clipboard. The handler for tel: addresses and
 * the clipboard belong to the whole process, so the dialling test registers its own handler first
 * and removes it at the end.
 */
#include "core/utils/phone_utils.h"

#include "support/async_test.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>

using namespace Qt::Literals::StringLiterals;


namespace {

// Stands in for the system dialler: records what it was asked to open.
class FakeDialler : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl &url) { opened.append(url); }
};

} // namespace

TEST(PhoneUtils, PicksTheDialableNumberOutOfFreeText)
{
    // Separators go, full-width digits become ASCII and a leading plus stays: "+86 (010) 888-666"
    // gives "+86010888666". The run of 21 digits is skipped as a whole, not shortened, and the
    // search goes on behind it.
    const std::pair<QString, QString> cases[] = {
        {u"138 001 380 00"_s, u"13800138000"_s},
        {u"１３８ ００１ ３８０ ００"_s, u"13800138000"_s},
        {u"电话：138-001-380-00（微信同号）"_s, u"13800138000"_s},
        {u"+86 (010) 888-666"_s, u"+86010888666"_s},
        {u"＋86\u3000010\u00a0888·666"_s, u"+86010888666"_s},
        {u"TEL: 100-86"_s, u"10086"_s},
        {u"tel:13800138000"_s, u"13800138000"_s},
        {u"110"_s, u"110"_s},
        {u"ext 110"_s, u""_s},
        {u"123456789012345678901 或 13800138000"_s, u"13800138000"_s}, // too long a run is passed over
        {u"   "_s, u""_s},
        {u""_s, u""_s},
    };
    for (const auto &[input, expected] : cases)
        EXPECT_EQ(normalizePhoneNumberForDialing(input), expected) << input.toStdString();

    EXPECT_EQ(buildPhoneDialUri(u"电话 138-0013-8000"_s).value_or(QUrl()).toString(), u"tel:13800138000"_s);
    EXPECT_FALSE(buildPhoneDialUri(u"无"_s).has_value());
}

TEST(PhoneUtils, DialsThroughTheSystemAndFallsBackToTheClipboard)
{
    FakeDialler dialler;
    // Qt calls the slot by its name, which is why the class needs Q_OBJECT and the .moc include
    // below.
    QDesktopServices::setUrlHandler(u"tel"_s, &dialler, "open");
    EXPECT_TRUE(runTask(dialPhoneNumber(u"电话：138-001-380-00"_s)));
    EXPECT_EQ(runTask(dialPhoneNumberOrCopy(u"+86 (010) 888-666"_s)), QString());
    ASSERT_EQ(dialler.opened.size(), 2);
    EXPECT_EQ(dialler.opened.at(0), QUrl(u"tel:13800138000"_s));
    EXPECT_EQ(dialler.opened.at(1), QUrl(u"tel:+86010888666"_s));

    // Nothing dialable: nothing is opened, the text goes to the clipboard with the screens' sentence.
    EXPECT_FALSE(runTask(dialPhoneNumber(u"  "_s)));
    EXPECT_EQ(runTask(dialPhoneNumberOrCopy(u" ext 110 "_s)), u"拨号失败，已复制电话：ext 110"_s);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"ext 110"_s);
    // With no text to show, the sentence ends without the colon.
    EXPECT_EQ(runTask(dialPhoneNumberOrCopy(QString())), u"拨号失败，已复制电话"_s);
    // Still two: the failed calls opened nothing.
    EXPECT_EQ(dialler.opened.size(), 2);
    QDesktopServices::unsetUrlHandler(u"tel"_s);
}

#include "phone_utils_test.moc"
