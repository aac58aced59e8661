// The IMEI tool pages read their texts through the window's scope: shown in Chinese, each follows a switch to
// English made while it is open.
#include "features/imei/presentation/batch_sale_page.h"
#include "features/imei/presentation/imei_entry_page.h"
#include "features/imei/presentation/imei_trace_page.h"
#include "features/imei/presentation/warranty_query_page.h"
#include "features/shop/shop_sample_fixture.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {
namespace imei_tools_language_test {

using namespace Qt::StringLiterals;

// Every label and button text of the page.
QStringList textsOf(const QWidget *page)
{
    // findChildren() searches the whole subtree, so labels and buttons nested at any depth count.
    // Other widgets, such as a line edit's placeholder, are not read.
    QStringList texts;
    for (const QLabel *label : page->findChildren<QLabel *>())
        texts << label->text();
    for (const QAbstractButton *button : page->findChildren<QAbstractButton *>())
        texts << button->text();
    return texts;
}

// One page under test. The two texts are searched for as substrings of the page's joined texts, so
// each must be written exactly as shown in its language.
struct PageCase {
    const char *name;
    std::function<QWidget *(QWidget *)> make;
    QString chinese;
    QString english;
};

using Fixture = SampleShopWidgetFixture;

} // namespace imei_tools_language_test
} // namespace

using ImeiToolsLanguage = imei_tools_language_test::Fixture;

TEST_F(ImeiToolsLanguage, EachPageFollowsALanguageSwitchWhileOpen)
{
    using imei_tools_language_test::PageCase;
    const PageCase cases[] = {
        {"trace", [](QWidget *parent) { return new ImeiTracePage(QString(), parent); }, u"IMEI 追踪"_s, u"IMEI Trace"_s},
        {"batch sale",
         [](QWidget *parent) {
             // The page needs a callback that yields an optional object; this one finishes at once
             // with nullopt.
             return new BatchSalePage({}, [](QWidget *) -> QCoro::Task<std::optional<json::object>> { co_return std::nullopt; },
                                      parent);
         },
         u"批量出库"_s, u"Batch Sale"_s},
        {"warranty", [](QWidget *parent) { return new WarrantyQueryResultPage(json::object(), u"Apple"_s, u"C02XK1ABJG5H"_s, parent); },
         u"保存图片"_s, u"Save Image"_s},
        {"entry", [](QWidget *parent) { return new ImeiEntryPage({}, parent); }, u"IMEI入库"_s, u"IMEI Stock In"_s},
    };
    for (const PageCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before the page is built, because the previous round left the language at
        // English.
        runTask(languages->setLanguage(u"zh"_s));
        QWidget *page = c.make(window.get());
        page->resize(600, 900);
        page->show();
        settleEvents();
        EXPECT_TRUE(imei_tools_language_test::textsOf(page).join(u'|').contains(c.chinese));
        runTask(languages->setLanguage(u"en"_s));
        // The page is not rebuilt after the switch, so the English text can only come from widgets
        // updating themselves once events have run.
        settleEvents();
        const QString english = imei_tools_language_test::textsOf(page).join(u'|');
        EXPECT_TRUE(english.contains(c.english)) << english.toStdString();
        // Deleted here so that no earlier page is still open under the window when the next round
        // switches the language.
        delete page;
    }
    // The last round ends in English, so Chinese is put back.
    runTask(languages->setLanguage(u"zh"_s));
}
