// The shop poster's three designs keep every text inside its box, in Chinese and in English, with the sample
// shop's owner, phone and address (their captions with the colon of the language) and a 40-character shop name: the subtitle ends above the storefront, the
// service tags and the shop name shrink before they are cut. The check reads the boxes the canvas laid out and
// measures each drawn line's ink again (support/fitted_text_checks.h); a repaint draws the same texts.
#include "core/utils/json_value.h"
#include "features/shop/presentation/shop_poster_canvas.h"
#include "support/fitted_text_checks.h"
#include "support/sample_shop/sample_shop.h"
#include "support/test_shots.h"

#include <gtest/gtest.h>

TEST(ShopPosterCanvas, EveryDesignKeepsEveryTextInItsBox)
{
    SampleShop shop(QNZ_FIXTURES_DIR "/sample_shop");
    const json::object &store = shop.store();
    for (const bool english : {false, true}) {
        ShopPosterContent content;
        content.shopName = english ? QStringLiteral("Quindaroz Phone Repair & Trade-in Centre")
                                   : QStringLiteral("昆达罗兹二手手机回收维修与新机数码配件批发零售旗舰店城南万达广场一楼东门店总经销");
        content.ownerName = valueText(store.at("name"));
        content.phone = valueText(store.at("phone"));
        content.address = valueText(store.at("address"));
        content.english = english;
        for (const auto qr : {ShopPosterContent::Qr::loading, ShopPosterContent::Qr::error}) {
            content.qr = qr;
            for (int design = 0; design < 3; ++design) {
                SCOPED_TRACE(testing::Message() << (english ? "en" : "zh") << " design " << design << " qr "
                                                << int(qr));
                ShopPosterCanvas canvas(design);
                canvas.setPosterWidth(650);
                canvas.setContent(content);
                const QList<FittedText> texts = canvas.texts();
                QStringList shown;
                for (const FittedText &text : texts)
                    shown << text.text;
                EXPECT_TRUE(shown.contains(content.shopName));
                EXPECT_TRUE(shown.contains(content.ownerName));
                // The contact lines: a full-width colon in Chinese, "Phone: " with an ASCII colon in English.
                EXPECT_TRUE(shown.contains(english ? QStringLiteral("Phone: ") + content.phone
                                                   : QStringLiteral("电话：") + content.phone))
                    << shown.join(u'|').toStdString();
                EXPECT_TRUE(shown.contains(english ? QStringLiteral("Address: ") + content.address
                                                   : QStringLiteral("地址：") + content.address))
                    << shown.join(u'|').toStdString();
                EXPECT_EQ(textMisfits(texts, QRectF(0, 0, 650, 1040)).join(QLatin1Char('\n')).toStdString(), "");
                // A repaint draws what the first pass laid out.
                const QList<FittedText> again = canvas.texts();
                ASSERT_EQ(again.size(), texts.size());
                for (qsizetype i = 0; i < texts.size(); ++i)
                    EXPECT_EQ(again[i].box, texts[i].box) << texts[i].text.toStdString();
                if (qr == ShopPosterContent::Qr::loading) {
                    canvas.setPosterWidth(360);
                    test_shots::keep(&canvas, QStringLiteral("shop_poster_%1_%2").arg(design).arg(english ? "en" : "zh"));
                }
            }
        }
    }
}
