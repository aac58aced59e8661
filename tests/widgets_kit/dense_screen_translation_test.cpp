// The demo stock page, a dense screen of Chinese source texts, shown in English and in Uyghur: every text that
// still shows Chinese must be one that no literal table and no dictionary translates. The two pictures are
// written to the build folder (screenshots/) for a look by eye.
#include "core/localization/fake_language_store.h"
#include "core/localization/translation_catalog.h"
#include "core/scope/app_scope.h"
#include "core/storage/app_storage.h"
#include "core/storage/memory_secret_store.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/i18n_text.h"
#include "features/inventory/demo/mock_inventory_page.h"
#include "support/async_test.h"
#include "support/test_shots.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMultiHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

const char *demoStock = R"([
  {"id": 1, "brand": "苹果", "model": "iPhone 15", "color": "黑色", "storage": "256G", "imei": "356789012345671", "cost_price": "5200", "status": "in_stock"},
  {"id": 2, "brand": "苹果", "model": "iPhone 15", "color": "蓝色", "storage": "128G", "imei": "356789012345672", "cost_price": "4800", "status": "in_stock"},
  {"id": 3, "brand": "华为", "model": "Mate 60", "color": "白色", "storage": "512G", "imei": "866123456789013", "cost_price": "4999.5", "status": "in_stock"},
  {"id": 4, "brand": "小米", "model": "14", "color": "绿色", "storage": "256G", "imei": "861234567890124", "cost_price": "3100", "status": "sold"}
])";
const char *demoSold = R"([
  {"id": 4, "brand": "小米", "model": "14", "imei": "861234567890124", "cost_price": "3100", "status": "sold",
   "sell_price": "3599", "sell_time": "2026-03-09 14:05:09", "customer_name": "", "profit": "499"}
])";

bool hasChinese(const QString &text)
{
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    return han.match(text).hasMatch();
}

// Where the build's tables would translate a shown text: its literal row (which rules, even where it keeps
// Chinese on purpose, as "英文" -> "英文" does), else any key whose Chinese text it is. Nothing when the shown
// text is already the translation or none exists.
class TranslationOracle
{
public:
    TranslationOracle()
    {
        const TranslationTables tables = TranslationTables::fromBuild();
        for (const auto *rows : {&tables.zhCore, &tables.zhFull}) {
            for (const TranslationRow &row : *rows)
                m_keysByChinese.insert(QString::fromUtf8(row.text), QString::fromUtf8(row.key));
        }
    }

    std::optional<QString> offered(const QString &language, const QString &shown) const
    {
        if (const auto literal = m_catalog->literal(language, shown)) {
            if (*literal == shown)
                return std::nullopt;
            return literal;
        }
        for (const QString &key : m_keysByChinese.values(shown)) {
            const auto text = m_catalog->lookup(language, key);
            if (text && *text != shown)
                return QStringLiteral("%1 (key %2)").arg(*text, key);
        }
        return std::nullopt;
    }

private:
    std::shared_ptr<TranslationCatalog> m_catalog = TranslationCatalog::builtIn();
    QMultiHash<QString, QString> m_keysByChinese;
};

// Every text the page shows: its labels (the text elements among them) and its buttons.
QStringList visibleTexts(const QWidget *window)
{
    QStringList texts;
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        if (!label->isVisibleTo(window) || label->text().isEmpty())
            continue;
        const bool rich = label->textFormat() == Qt::RichText
                          || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        texts << (rich ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : label->text());
    }
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (button->isVisibleTo(window) && !button->text().isEmpty())
            texts << button->text();
    }
    return texts;
}

class DenseScreenTranslation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        runTask(AppStorage::initForTesting(dir.path(), std::make_unique<MemorySecretStore>()));
        runTask(AppStorage::setString(QStringLiteral("mockInventory"), QString::fromUtf8(demoStock)));
        runTask(AppStorage::setString(QStringLiteral("mockSoldList"), QString::fromUtf8(demoSold)));
        font = QApplication::font();
        palette = QApplication::palette();
        styleSheet = app()->styleSheet();
        direction = QApplication::layoutDirection();
    }
    void TearDown() override
    {
        AppToast::dismiss();
        AppStorage::resetForTesting();
        // Other tests of this binary expect the untouched application look.
        app()->setStyleSheet(styleSheet);
        QApplication::setFont(font);
        QApplication::setPalette(palette);
        QApplication::setLayoutDirection(direction);
    }
    static QApplication *app() { return qobject_cast<QApplication *>(QCoreApplication::instance()); }

    // Shows the page in `language` the way the client does (scope, theme, direction), saves its picture and
    // gives back the texts on screen.
    QStringList showIn(const QString &language)
    {
        LanguageController controller(std::make_shared<FakeLanguageStore>());
        runTask(controller.setLanguage(language));
        QWidget window;
        auto *scope = new AppScope(&controller);
        scope->attachTo(&window);
        applyAppTheme(*app(), scope->i18n());
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(new MockInventoryPage);
        window.resize(420, 720);
        window.show();
        pumpEvents(30);
        EXPECT_EQ(window.layoutDirection(), language == QLatin1String("ug") ? Qt::RightToLeft : Qt::LeftToRight);

        test_shots::keep(&window, QStringLiteral("mock_inventory_%1").arg(language));
        return visibleTexts(&window);
    }

    QTemporaryDir dir;
    QFont font;
    QPalette palette;
    QString styleSheet;
    Qt::LayoutDirection direction = Qt::LeftToRight;
};

} // namespace

TEST_F(DenseScreenTranslation, NoChineseLeftWhereATranslationExists)
{
    const TranslationOracle oracle;
    for (const QString &language : {QStringLiteral("en"), QStringLiteral("ug")}) {
        SCOPED_TRACE(language.toStdString());
        const QStringList texts = showIn(language);
        ASSERT_GT(texts.size(), 15); // the dense screen, with its groups and a sold record
        int translated = 0;
        for (const QString &text : texts) {
            if (!hasChinese(text)) {
                ++translated;
                continue;
            }
            const auto offered = oracle.offered(language, text);
            EXPECT_FALSE(offered.has_value())
                << "still Chinese: \"" << text.toStdString() << "\", translatable as \""
                << offered.value_or(QString()).toStdString() << "\"";
        }
        EXPECT_GT(translated, texts.size() / 2);
    }
}
