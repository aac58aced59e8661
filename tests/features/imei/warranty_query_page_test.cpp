// The warranty result poster: what it shows of a nested reply and how it saves itself.
#include "features/imei/presentation/warranty_query_page.h"

#include "core/widgets/app_toast.h"
#include "features/shop/shop_sample_fixture.h"
#include "support/test_shots.h"

#include <QDir>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {
namespace warranty_query_page_test {

// A reply as the warranty tool keeps it: facts under data, the outside service's answer under raw.
constexpr const char *nestedReply = R"({
    "success": true,
    "formatted_message": "✅ 查询成功\n📱 设备信息\n查询方式：序列号\n序列号：C02XK1ABJG5H\n型号：iPhone 15 Pro\n📋 设备状态\n激活锁：ON\n网络锁：无锁",
    "data": {"data": {"model": "iPhone 15 Pro", "capacity": "256GB", "color": "原色钛金属", "imei": "356789012345678"}},
    "raw": {"coverage": {"state": "保修中", "endDate": "2025-10-01"}, "activeDate": "2024-10-02", "appleCare": false,
            "checked_at": "2024-12-01 10:00"}
})";

class Fixture : public SampleShopWidgetFixture
{
protected:
    static void keepShot(QWidget *widget, const QString &name)
    {
        test_shots::keep(widget, name);
    }
    WarrantyQueryResultPage *openPage(const char *reply, const QString &brand)
    {
        auto *page = new WarrantyQueryResultPage(json::parse(reply).as_object(), brand, u"C02XK1ABJG5H"_s, window.get());
        page->resize(720, 760);
        page->show();
        settleEvents();
        return page;
    }
};

} // namespace warranty_query_page_test
} // namespace

using WarrantyQueryPageTest = warranty_query_page_test::Fixture;

TEST_F(WarrantyQueryPageTest, ShowsTheNestedReplyAsRowsAndSavesOnce)
{
    WarrantyQueryResultPage *page = openPage(warranty_query_page_test::nestedReply, u"Apple"_s);
    QStringList labels;
    for (const WarrantyPosterRow &row : page->rows())
        labels << row.label + u"="_s + row.value;
    EXPECT_EQ(labels, (QStringList{u"设备状态="_s, u"激活锁=已开启"_s, u"网络锁=未开启"_s, u"IMEI=35678*****45678"_s,
                                   u"容量=256GB"_s, u"颜色=原色钛金属"_s, u"保修状态=保修中"_s, u"激活日期=2024-10-02"_s,
                                   u"保修结束日期=2025-10-01"_s, u"AppleCare=未购买"_s, u"查询时间=2024-12-01 10:00"_s}))
        << "the model row is left to the summary; serial and query type never show";
    QStringList summary;
    for (QLabel *line : page->poster()->findChildren<QLabel *>(u"warrantySummaryLine"_s))
        summary << line->text();
    ASSERT_EQ(summary.size(), 4) << summary.join(u'|').toStdString();
    EXPECT_TRUE(summary.at(0).contains(u"iPhone 15 Pro"_s));
    EXPECT_TRUE(summary.at(1).contains(u"C02XK*****BJG5H"_s)) << summary.at(1).toStdString();
    keepShot(page, u"warranty_poster_zh"_s);

    auto *save = page->findChild<QPushButton *>(u"warrantySave"_s);
    // Watched before the clicks: a save that ends quickly is not missed.
    QSignalSpy finished(page, &WarrantyQueryResultPage::saveFinished);
    QTest::mouseClick(save, Qt::LeftButton);
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_FALSE(save->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !finished.isEmpty(); }, 20000));
    settleEvents();
    // The button is free again: no second save runs behind the first.
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(finished.size(), 1) << "two quick clicks start one save";
    const auto toast = AppToast::visible();
    ASSERT_TRUE(toast.has_value());
    EXPECT_EQ(toast->text, u"已保存到相册"_s);
    const QStringList saved = QDir(desktop->pictures).entryList({u"warranty_result_*.png"_s});
    ASSERT_EQ(saved.size(), 1);
    EXPECT_FALSE(QImage(QDir(desktop->pictures).filePath(saved.front())).isNull());
    EXPECT_TRUE(save->isEnabled());
}

TEST_F(WarrantyQueryPageTest, AnEmptyReplyShowsTheIdentifierAndTheDefaultHeadingInEnglish)
{
    setEnglish(true);
    WarrantyQueryResultPage *page = openPage(R"({"success": true})", QString());
    EXPECT_TRUE(page->rows().isEmpty());
    QStringList texts;
    for (QLabel *label : page->poster()->findChildren<QLabel *>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(u"Warranty Result"_s)) << texts.join(u'|').toStdString();
    const QList<QLabel *> summary = page->poster()->findChildren<QLabel *>(u"warrantySummaryLine"_s);
    ASSERT_EQ(summary.size(), 2);
    EXPECT_TRUE(summary.at(1)->text().contains(u"C02XK1ABJG5H"_s)) << "the queried text itself, unmasked";
    WarrantyQueryResultPage *full = openPage(warranty_query_page_test::nestedReply, u"Apple"_s);
    keepShot(full, u"warranty_poster_en"_s);
}
