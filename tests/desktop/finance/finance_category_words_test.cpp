// A ledger record's category in its detail dialog: a standard category's name is the client's word, one the shop
// made is its own, though both may be called "房租".
#include "core/utils/fire_and_forget.h"
#include "desktop/finance/finance_detail_dialog.h"
#include "support/shown_texts.h"
#include "support/untranslated_texts.h"
#include "support/widget_fixture.h"

#include <QApplication>
#include <QDialog>

using FinanceCategoryWords = WidgetFixture;

TEST_F(FinanceCategoryWords, AStandardCategoryReadsInTheUsersLanguageAndTheShopsOwnAsTyped)
{
    storeBoss("12");
    const struct {
        const char *record;
        bool standard;
    } cases[] = {
        {R"({"id": 1, "type": "expense", "category": "rent", "category_name": "房租", "amount": "100.00", "record_date": "2026-03-01"})", true},
        {R"({"id": 2, "type": "expense", "category": "shop_rent_2", "category_name": "房租", "amount": "100.00", "record_date": "2026-03-01"})", false},
    };
    runTask(languages->setLanguage(QStringLiteral("en")));
    const QString rent = AppScope::literal(window.get(), QStringLiteral("房租"));
    ASSERT_NE(rent, QStringLiteral("房租"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.record);
        QCoro::Task<FinanceDetailAction> shown = showFinanceDetailDialog(window.get(), jsonObj(c.record), false);
        QWidget *dialog = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (widget->objectName() == QLatin1String("financeDetailDialog") && widget->isVisible())
                    return (dialog = widget) != nullptr;
            return false;
        }));
        const QList<ShownText> texts = shownTexts(dialog);
        const auto count = [&texts](const QString &text) {
            return std::count_if(texts.begin(), texts.end(), [&](const ShownText &shown) { return shown.text == text; });
        };
        // The summary beside the badge and the "分类" row.
        EXPECT_EQ(count(rent), c.standard ? 2 : 0);
        EXPECT_EQ(count(QStringLiteral("房租")), c.standard ? 0 : 2);
        // The shop's replies carried nothing here: a standard category marked as the shop's would fail.
        EXPECT_EQ(untranslatedTexts(dialog, c.standard ? QStringList() : QStringList{"房租"}, ShopMarks::fromData), QStringList());
        static_cast<QDialog *>(dialog)->reject();
        runTask(std::move(shown));
    }
}
