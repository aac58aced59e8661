#include "core/scope/app_scope.h"
#include "core/localization/fake_language_store.h"
#include "core/localization/i18n_fixture.h"
#include "core/widgets/app_toast.h"
#include "core/widgets/i18n_text.h"
#include "support/async_test.h"
#include "support/test_shots.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <gtest/gtest.h>

namespace {

class AppToastTest : public ::testing::Test
{
protected:
    // The toast's own times, not the tests' longer stay.
    void SetUp() override
    {
        testStay = AppToast::setShortestDisplayForTesting(std::chrono::milliseconds(0));
        window.resize(800, 600);
        window.show();
    }
    void TearDown() override
    {
        AppToast::dismiss();
        AppToast::setShortestDisplayForTesting(testStay);
    }
    QWidget window;
    std::chrono::milliseconds testStay{0};
};

} // namespace

TEST_F(AppToastTest, LookAndDurationFollowTheWording)
{
    const struct {
        QString message;
        std::optional<int> duration;
        bool success;
        int ms;
    } cases[] = {
        {"已复制", {}, true, 1200},
        {"保存成功", {}, true, 1200},
        {"保存失败", {}, false, 3200},
        {QString(46, QChar(u'长')) + "保存失败", {}, false, 4200},  // 50 characters
        {QString(116, QChar(u'长')) + "保存失败", {}, false, 5200}, // 120 characters
        {"保存中...", {}, false, 1500},
        {"注册成功，欢迎使用！", {}, false, 1500}, // no success word at the end
        {"无法保存成功", {}, false, 3200},         // an error word anywhere wins
        {"上传失败", 2000, false, 3200},
        {"上传失败", 10000, false, 10000},
        {"已复制", 2000, true, 2000},
        {"保存中...", 4000, false, 1500}, // exactly 4 s counts as no duration
        {"  已复制  ", {}, true, 1200},
    };
    for (const auto &c : cases) {
        AppToast::show(&window, c.message, c.duration);
        const auto shown = AppToast::visible();
        ASSERT_TRUE(shown) << c.message.toStdString();
        EXPECT_EQ(shown->text, c.message.trimmed());
        EXPECT_EQ(shown->successLook, c.success) << c.message.toStdString();
        EXPECT_EQ(shown->durationMs, c.ms) << c.message.toStdString();
        EXPECT_EQ(shown->box->findChild<QLabel *>("appToastIcon") != nullptr, c.success);
        EXPECT_TRUE(shown->box->testAttribute(Qt::WA_TransparentForMouseEvents));
    }
}

TEST_F(AppToastTest, EmptyMessagesShowNothingAndKeepTheVisibleToast)
{
    AppToast::show(&window, "保存中...");
    for (const QString &empty : {QString(), QString("   "), QString(" null ")}) {
        AppToast::show(&window, empty);
        ASSERT_TRUE(AppToast::visible());
        EXPECT_EQ(AppToast::visible()->text, "保存中...");
    }
}

TEST_F(AppToastTest, ANewToastReplacesTheOldOneAndKeepsItsFullTime)
{
    AppToast::show(&window, "第一条", 120);
    QPointer<QWidget> first = AppToast::visible()->box;
    AppToast::show(&window, "第二条", 250);
    settleEvents();
    EXPECT_TRUE(!first || !first->isVisible());
    ASSERT_TRUE(AppToast::visible());
    EXPECT_EQ(AppToast::visible()->text, "第二条");
    // Its own timer, started anew for its full time: the first one's went with the first box.
    QList<QObject *> timers;
    for (QObject *child : AppToast::visible()->box->children())
        if (child->inherits("QTimer"))
            timers << child;
    ASSERT_EQ(timers.size(), 1);
    EXPECT_TRUE(timers.front()->property("active").toBool());
    EXPECT_EQ(timers.front()->property("interval").toInt(), 250);
    EXPECT_TRUE(waitUntil([] { return !AppToast::visible(); }, 20000));
}

TEST_F(AppToastTest, WidthLimitsFollowTheWindowWidth)
{
    AppToast::show(&window, "已复制");
    QWidget *box = AppToast::visible()->box;
    EXPECT_GE(box->width(), 136);
    EXPECT_LE(box->width(), 156);
    // Slightly above the middle, centred.
    EXPECT_LT(box->geometry().center().y(), window.height() / 2);
    EXPECT_NEAR(box->geometry().center().x(), window.width() / 2, 1);

    window.resize(320, 600);
    AppToast::show(&window, QString(200, QChar(u'长')) + "失败");
    EXPECT_LE(AppToast::visible()->box->width(), 272);
    AppToast::show(&window, "这是一条很长很长很长很长很长很长很长很长很长很长很长很长的保存成功");
    EXPECT_LE(AppToast::visible()->box->width(), 232);
}

namespace app_toast_test {

// The first and last rows of an image holding light ink (the toast's white text), or -1 for none.
std::pair<int, int> inkRows(const QImage &image)
{
    int first = -1;
    int last = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 18; x < image.width() - 18; ++x) {
            if (image.pixelColor(x, y).lightness() > 140) {
                first = first < 0 ? y : first;
                last = y;
                break;
            }
        }
    }
    return {first, last};
}

} // namespace app_toast_test

// The text sits in the middle of the plain toast: the extra height of its 140 % lines is shared above and below
// each line, not left all below it. One line lies where the toolkit centres that line in a box of the toast's
// height (whatever the script's ink); the lines of a long Chinese text leave as much room above as below.
TEST_F(AppToastTest, TheTextSitsInTheMiddleOfThePlainBox)
{
    using app_toast_test::inkRows;
    struct Case {
        const char *name;
        QString text;
        bool oneLine;
    };
    const Case cases[] = {
        {"zh", QStringLiteral("保存中..."), true},
        {"en", QStringLiteral("Saving changes..."), true},
        {"ug", QStringLiteral("ساقلاۋاتىدۇ..."), true},
        {"zh_three_lines", QString(40, QChar(u'长')) + QStringLiteral("保存失败"), false},
    };
    for (const Case &c : cases) {
        AppToast::show(&window, c.text);
        ASSERT_TRUE(AppToast::visible());
        QWidget *box = AppToast::visible()->box;
        const QImage image = box->grab().toImage();
        test_shots::keep(image, QStringLiteral("toast_plain_%1").arg(QLatin1String(c.name)));
        const auto [first, last] = inkRows(image);
        ASSERT_GE(first, 0) << c.name << ": no text drawn";
        if (c.oneLine) {
            const QLabel *label = box->findChild<QLabel *>(QStringLiteral("appToastText"));
            ASSERT_NE(label, nullptr);
            QImage centred(image.size(), QImage::Format_ARGB32);
            centred.fill(Qt::black);
            QPainter painter(&centred);
            QFont font = label->font();
            font.setPixelSize(15);
            painter.setFont(font);
            painter.setPen(Qt::white);
            painter.drawText(centred.rect(), Qt::AlignCenter, c.text);
            painter.end();
            const auto [expectedFirst, expectedLast] = inkRows(centred);
            EXPECT_LE(std::abs(first - expectedFirst), 2) << c.name << ": ink from " << first << ", centred from " << expectedFirst;
            EXPECT_LE(std::abs(last - expectedLast), 2) << c.name << ": ink to " << last << ", centred to " << expectedLast;
        } else {
            const int above = first;
            const int below = image.height() - 1 - last;
            EXPECT_LE(std::abs(above - below), 3) << c.name << ": " << above << " above, " << below << " below";
        }
    }
}

TEST_F(AppToastTest, SnackBarsAreShownAsToasts)
{
    AppToast::showSnackBar(&window, {new QLabel("保存成功"), std::nullopt});
    ASSERT_TRUE(AppToast::visible());
    EXPECT_TRUE(AppToast::visible()->successLook);
    EXPECT_EQ(AppToast::visible()->durationMs, 1200);

    // Other content: shown itself in the plain box, its icon painted white.
    auto *row = new QWidget;
    auto *layout = new QHBoxLayout(row);
    auto *icon = new QLabel;
    QPixmap black(16, 16);
    black.fill(Qt::black);
    icon->setPixmap(black);
    layout->addWidget(icon);
    layout->addWidget(new QLabel("已加入"));
    AppToast::showSnackBar(&window, {row, 2000});
    ASSERT_TRUE(AppToast::visible());
    EXPECT_FALSE(AppToast::visible()->successLook);
    EXPECT_EQ(AppToast::visible()->durationMs, 2000);
    EXPECT_EQ(row->parentWidget(), AppToast::visible()->box);
    EXPECT_EQ(icon->pixmap().toImage().pixelColor(8, 8), QColor(Qt::white));
}

// The snack bar takes its element's source text, and the toast shows it in the user's language.
TEST_F(AppToastTest, SnackBarTextIsTakenFromTheSourceAndShownTranslated)
{
    LanguageController controller(std::make_shared<FakeLanguageStore>());
    (new AppScope(&controller, {}, fixtureCatalog()))->attachTo(&window);
    runTask(controller.setLanguage("en"));
    auto *text = new Text(QStringLiteral("取消"), &window);
    EXPECT_EQ(text->text(), "Cancel");
    text->setParent(nullptr);
    AppToast::showSnackBar(&window, {text, std::nullopt});
    ASSERT_TRUE(AppToast::visible());
    EXPECT_EQ(AppToast::visible()->text, "Cancel");
}

// The app's dialogs are windows of their own laid over the main window: a toast goes to the one the user looks
// at, on top of everything in it, whoever raised it.
TEST_F(AppToastTest, TheToastShowsOnTheModalDialogOverTheWindow)
{
    enum class From { insideTheDialog, theWindowBelow, afterTheDialogClosed };
    const struct {
        const char *name;
        From from;
        bool onDialog;
    } cases[] = {
        {"raised inside the dialog", From::insideTheDialog, true},
        {"raised by the window while the dialog is open", From::theWindowBelow, true},
        {"raised after the dialog closed", From::afterTheDialogClosed, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto *dialog = new QDialog(&window, Qt::Dialog | Qt::FramelessWindowHint);
        dialog->setGeometry(QRect(window.mapToGlobal(QPoint(0, 0)), window.size()));
        auto *field = new QLabel("表单", dialog);
        dialog->open();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        if (c.from == From::afterTheDialogClosed) {
            dialog->reject();
            ASSERT_TRUE(waitUntil([&] { return !dialog->isVisible(); }));
        }
        AppToast::show(c.from == From::insideTheDialog ? static_cast<QWidget *>(field) : &window, "手机号格式不正确");
        ASSERT_TRUE(AppToast::visible());
        QWidget *box = AppToast::visible()->box;
        QWidget *host = c.onDialog ? static_cast<QWidget *>(dialog) : &window;
        EXPECT_EQ(box->window(), host);
        EXPECT_TRUE(box->isVisible());
        // A widget the dialog adds later is still drawn under the toast.
        (new QLabel("后加的", host))->show();
        const QList<QWidget *> stack = host->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
        EXPECT_EQ(stack.last(), box) << "the toast is drawn over everything in its window";
        if (c.onDialog) {
            // The dialog closes while the toast shows: it moves to the window below and keeps its time.
            dialog->accept();
            ASSERT_TRUE(AppToast::visible());
            EXPECT_EQ(AppToast::visible()->box, box);
            EXPECT_EQ(box->window(), &window);
            EXPECT_TRUE(box->isVisible());
        }
        delete dialog;
        AppToast::dismiss();
    }
}

TEST_F(AppToastTest, TheToastOutlivesTheDialogThatShowedIt)
{
    auto *dialog = new QWidget(&window, Qt::Dialog);
    dialog->show();
    AppToast::show(dialog, "已保存");
    delete dialog;
    ASSERT_TRUE(AppToast::visible());
    EXPECT_EQ(AppToast::visible()->box->parentWidget(), &window);
}

TEST_F(AppToastTest, RawFailuresGoThroughTheSentenceRules)
{
    AppToast::show(&window, "Exception: Connection refused (os error 111)");
    ASSERT_TRUE(AppToast::visible());
    EXPECT_EQ(AppToast::visible()->text, "网络连接失败，请检查网络后重试");
    EXPECT_EQ(AppToast::visible()->durationMs, 3200); // reads as an error
}

namespace app_toast_test {

// The bands of rows of `image` between `top` and `bottom` that hold light ink, each given by its first and last row.
QList<std::pair<int, int>> inkBands(const QImage &image, int top, int bottom)
{
    QList<std::pair<int, int>> bands;
    bool inBand = false;
    for (int y = std::max(top, 0); y < std::min(bottom, image.height()); ++y) {
        bool ink = false;
        for (int x = 0; x < image.width() && !ink; ++x)
            ink = image.pixelColor(x, y).lightness() > 140;
        if (ink && !inBand)
            bands.append({y, y});
        if (ink)
            bands.last().second = y;
        inBand = ink;
    }
    return bands;
}

} // namespace app_toast_test

// A toast grows to the lines its text wraps into: every line the text lays out in at the label's width is painted
// whole inside the box, in Chinese and in English, in both looks.
TEST_F(AppToastTest, TheBoxGrowsToEveryLineOfItsText)
{
    using app_toast_test::inkBands;
    const struct {
        const char *name;
        QString text;
        bool success;
    } cases[] = {
        {"zh_40", QStringLiteral("商品图片已保存到相册，文案已复制到剪贴板，可以直接粘贴到微信朋友圈发布给客户查看"), false},
        {"en_40", QStringLiteral("The product picture is in the album and the text is on the clipboard: paste it "
                                 "into WeChat Moments to publish it for your customers"),
         false},
        {"zh_success", QStringLiteral("文案已复制，图片已保存"), true},
    };
    for (const auto &c : cases) {
        AppToast::show(&window, c.text);
        ASSERT_TRUE(AppToast::visible()) << c.name;
        EXPECT_EQ(AppToast::visible()->successLook, c.success) << c.name;
        QWidget *box = AppToast::visible()->box;
        const auto *label = box->findChild<QLabel *>(QStringLiteral("appToastText"));
        ASSERT_NE(label, nullptr) << c.name;
        const QImage image = box->grab().toImage();
        test_shots::keep(image, QStringLiteral("toast_lines_%1").arg(QLatin1String(c.name)));

        // The lines of the label's own text laid out at the width it has.
        QTextDocument document;
        document.setDefaultFont(label->font());
        document.setDocumentMargin(0);
        document.setHtml(label->text());
        document.setTextWidth(label->contentsRect().width());
        (void)document.size(); // lays the document out
        int lines = 0;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
            lines += block.layout()->lineCount();
        ASSERT_GE(lines, 2) << c.name << ": the case is meant to wrap";
        EXPECT_FALSE(label->text().contains(QChar(0x2026))) << c.name << ": cut with an ellipsis";

        // Below the check icon of the success look, one band of ink a line, the last one clear of the box's edge.
        const int top = c.success ? box->findChild<QLabel *>(QStringLiteral("appToastIcon"))->geometry().bottom() + 1 : 0;
        const auto bands = inkBands(image, top, image.height());
        EXPECT_EQ(bands.size(), lines) << c.name << ": " << bands.size() << " lines painted of " << lines;
        ASSERT_FALSE(bands.isEmpty()) << c.name;
        EXPECT_LE(bands.last().second, image.height() - 8) << c.name << ": the last line reaches the box's edge";
        EXPECT_TRUE(box->rect().contains(label->geometry())) << c.name;
    }
}
