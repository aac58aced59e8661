/*
 * Checks what number and phone fields accept, how far a page is lifted over the keyboard, and when
 * a press or an idle dismissal takes the focus away. Field rules are tried on real line edits, by
 * pasting through the clipboard and by single key presses, because a paste is judged as a whole
 * and keys one at a time. The lift is first computed as plain geometry, then followed through the
 * shared AppKeyboardLift value. The focus tests need an active window and let events run, since
 * dismissal comes with a delay.
 */
#include "core/widgets/app_input_formatters.h"
#include "core/widgets/app_keyboard.h"
#include "core/widgets/app_keyboard_lift.h"
#include "core/widgets/app_number_field.h"
#include "support/async_test.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <limits>

namespace {

// A field as a user meets it: `old` in place, then `typed` pasted at the end.
QString pasteInto(void (*make)(QLineEdit *), const QString &old, const QString &typed, int *caret = nullptr)
{
    QLineEdit field;
    make(&field);
    field.setText(old);
    QGuiApplication::clipboard()->setText(typed);
    // Moves the caret to the end without selecting, so the paste is added to the old text and does
    // not replace it.
    field.end(false);
    field.paste();
    // Read only after the paste, because the field may rewrite the text and the caret has to
    // follow.
    if (caret)
        *caret = field.cursorPosition();
    return field.text();
}

} // namespace

TEST(AppNumberField, MoneyTakesTwoDecimalsCountsDigitsOnlyAndBothRefuseTheRest)
{
    // Kept as function pointers so that a row can name its kind of field and the failure message
    // can tell the two apart by comparing them.
    const auto money = &AppNumberField::makeMoney;
    const auto count = &AppNumberField::makeCount;
    const struct {
        void (*make)(QLineEdit *);
        const char *old;
        const char *pasted;
        const char *result;
    } cases[] = {
        {money, "", ".", "0."},
        {money, "12", ".", "12."},
        {money, "", ".5", ".5"},
        {money, "", "12.50", "12.50"},
        {money, "", "123456789012.12", "123456789012.12"},
        {money, "", "1,200", "1200"},               // grouping commas are dropped
        {money, "", " 1,299.50 ", "1299.50"},       // and blanks around a pasted amount
        {money, "1.5", ".2", "1.5"},                // a second point
        {money, "12.3", "45", "12.3"},              // a third decimal
        {money, "7", "-1", "7"},                    // a minus sign
        {money, "", "abc", ""},
        {money, "8", "１２", "812"},                // full-width digits read as ASCII
        {money, "", "１，２００．５", "1200.5"},     // and full-width grouping and point
        {money, "7", "－５", "7"},                  // a full-width minus is a minus
        {money, "", "1e9", ""},                     // refused whole, never filtered into 19
        {money, "", "abc-12.345", ""},              // nor into 12.34
        {money, "3", "¥1,200.505", "3"},            // a pasted price with a currency sign
        {money, "", "1 200", ""},                   // a blank inside is no grouping
        {count, "", "1,200", "1200"},
        {count, "", " 18 ", "18"},
        {count, "1", "2 台, 3", "1"},
        {count, "", "-3", ""},
        {count, "", "2.5", ""},
        {count, "", "１２", "12"},
        {count, "", "123456789", "123456789"},
        {count, "", "1234567890", ""},              // beyond what an int holds for sure
    };
    for (const auto &c : cases)
        EXPECT_EQ(pasteInto(c.make, QString::fromUtf8(c.old), QString::fromUtf8(c.pasted)), QString::fromUtf8(c.result))
            << (c.make == money ? "money " : "count ") << c.old << " + " << c.pasted;
    int caret = -1;
    // The zero put before the point moves the caret too: it ends at 2, behind the point, not at 1.
    // Below, the dropped comma must not count, so 9 followed by 1,000 ends at 5.
    EXPECT_EQ(pasteInto(money, "", ".", &caret), "0.");
    EXPECT_EQ(caret, 2);
    EXPECT_EQ(pasteInto(money, "9", "1,000", &caret), "91000");
    EXPECT_EQ(caret, 5);

    // Typed key by key, each refused key leaves the text as it was.
    QLineEdit amount;
    money(&amount);
    // Here the refused keys are simply missing: the minus, the a and the final 5, a third decimal,
    // leave 12.34. Pasted in one piece, a text with such characters is refused entirely.
    QTest::keyClicks(&amount, "-1a2.345");
    EXPECT_EQ(amount.text(), "12.34");
    EXPECT_EQ(amount.inputMethodHints(), Qt::ImhFormattedNumbersOnly);
    QLineEdit stock;
    count(&stock);
    // A count refuses the minus and the point as keys, so the two digits that remain join up to
    // 35.
    QTest::keyClicks(&stock, "-3.5");
    EXPECT_EQ(stock.text(), "35");
    EXPECT_EQ(stock.inputMethodHints(), Qt::ImhDigitsOnly);
}

TEST(AppNumberField, ReadersTellAmountsAndCountsFromEverythingElse)
{
    // An empty optional means the text is no such number, which keeps a real 0 apart from an empty
    // field. The money reader is wider than the money field: it takes 12.345, whose third decimal
    // cannot be typed. A count with a point is refused even when nothing follows it, as in "12.",
    // and so is one of ten digits.
    const struct {
        const char *text;
        std::optional<double> money;
        std::optional<int> count;
    } cases[] = {
        {"1200", 1200.0, 1200},   {" 1,200 ", 1200.0, 1200}, {"0", 0.0, 0},           {"12.", 12.0, std::nullopt},
        {".5", 0.5, std::nullopt}, {"12.345", 12.345, std::nullopt}, {"", std::nullopt, std::nullopt},
        {"abc", std::nullopt, std::nullopt}, {"-5", std::nullopt, std::nullopt}, {".", std::nullopt, std::nullopt},
        {"1.2.3", std::nullopt, std::nullopt}, {"1e3", std::nullopt, std::nullopt}, {"inf", std::nullopt, std::nullopt},
        {"1234567890", 1234567890.0, std::nullopt}, {"１，２００", 1200.0, 1200},
        {"\u3000１２．５\u3000", 12.5, std::nullopt},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(AppNumberField::moneyValue(QString::fromUtf8(c.text)), c.money) << c.text;
        EXPECT_EQ(AppNumberField::countValue(QString::fromUtf8(c.text)), c.count) << c.text;
    }
}

TEST(AppInputFormatters, PhoneKeepsDigitsOnly)
{
    const auto phone = [](QLineEdit *field) { field->setValidator(AppInputFormatters::phone(field)); };
    // Separators go first and the cut to 11 digits comes after. A country code is not recognised,
    // so in the next case 86 uses up two of the 11 places and the last two digits are lost.
    EXPECT_EQ(pasteInto(phone, "", "138-0013 8000 9"), "13800138000"); // 12 digits: the first 11
    EXPECT_EQ(pasteInto(phone, "", "+86 138 0013 8000"), "86138001380");
    // Full-width digits are dropped here, while the number fields turn them into ASCII.
    EXPECT_EQ(pasteInto(phone, "", "１３８"), "");
}

TEST(AppKeyboardLift, ForRectKeepsTheFieldAboveTheKeyboard)
{
    // With a height of 800 and a keyboard of 300, the free part ends at 500, and 14 must stay
    // between field and keyboard. A bottom of 640 gives 640 + 14 - 500 = 154; a bottom of 140
    // already fits, so 0. The last field would need 294, but its top is at 10 and would leave the
    // screen, so it is not lifted.
    const struct {
        double top, bottom, expected;
    } cases[] = {{600, 640, 154}, {100, 140, 0}, {700, 760, 274}, {10, 780, 0}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(appKeyboardLiftForRect(QRectF(0, c.top, 300, c.bottom - c.top), 0, 14, 300, 800), c.expected)
            << c.top << "-" << c.bottom;
    EXPECT_DOUBLE_EQ(appKeyboardLiftForRect(QRectF(0, 600, 300, 40), 0, 14, 0, 800), 0); // no keyboard
    // A field already lifted by 100 px is measured where it would be without the lift.
    EXPECT_DOUBLE_EQ(appKeyboardLiftForRect(QRectF(0, 500, 300, 40), 100, 14, 300, 800), 154);
}

TEST(AppKeyboardLift, ForInputFallsBackUntilLaidOut)
{
    // Never shown, so it has no usable position and the fallback of 88 is returned, as for a null
    // field. Without a keyboard the result is 0 and the fallback is not used.
    QLineEdit hidden;
    EXPECT_DOUBLE_EQ(appKeyboardLiftForInput(&hidden, QSizeF(400, 800), 88, 14, 300), 88);
    EXPECT_DOUBLE_EQ(appKeyboardLiftForInput(&hidden, QSizeF(400, 800), 88, 14, 0), 0);
    EXPECT_DOUBLE_EQ(appKeyboardLiftForInput(nullptr, QSizeF(400, 800), 88, 14, 300), 88);
}

TEST(AppKeyboardLift, TheLastRequestWinsAndTinyChangesAreIgnored)
{
    // The value is shared by the whole process, so the test starts from a known one before it
    // listens.
    AppKeyboardLift::set(0);
    QSignalSpy spy(&AppKeyboardLift::instance(), &AppKeyboardLift::valueChanged);
    AppKeyboardLift::setAfterFrame(120);
    // This direct set comes while the 120 is still waiting for its frame, and must cancel it;
    // otherwise the lift would jump back up once events run.
    AppKeyboardLift::set(0);
    pumpEvents(20);
    EXPECT_DOUBLE_EQ(AppKeyboardLift::current(), 0);

    AppKeyboardLift::setAfterFrame(100);
    pumpEvents(20);
    EXPECT_DOUBLE_EQ(AppKeyboardLift::current(), 100);
    // A change of 0.3 is dropped, while the step of 1 to 101 is taken.
    AppKeyboardLift::set(100.3);
    EXPECT_DOUBLE_EQ(AppKeyboardLift::current(), 100);
    AppKeyboardLift::set(101);
    EXPECT_DOUBLE_EQ(AppKeyboardLift::current(), 101);
    for (double bad : {-5.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
        // Starting from 50 each time makes the fall to 0 visible; from 0, a bad value that was
        // merely ignored would look the same.
        AppKeyboardLift::set(50);
        AppKeyboardLift::set(bad);
        EXPECT_DOUBLE_EQ(AppKeyboardLift::current(), 0) << bad;
    }
    EXPECT_GE(spy.count(), 3);
}

TEST(AppKeyboard, APressOutsideTheFieldTakesItsFocusAfterSettling)
{
    AppKeyboard::installPointerDismissal();
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *field = new QLineEdit;
    auto *other = new QLineEdit;
    auto *background = new QWidget;
    background->setMinimumHeight(80);
    layout->addWidget(field);
    layout->addWidget(other);
    layout->addWidget(background);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_FALSE(AppKeyboard::isEditableFocus(background));

    field->setFocus();
    ASSERT_TRUE(AppKeyboard::isEditableFocus());
    QTest::mouseClick(field, Qt::LeftButton); // inside the field: kept
    // Waits long enough for a delayed dismissal to strike, so that the kept focus is not just a
    // focus not yet taken.
    pumpEvents(100);
    EXPECT_TRUE(field->hasFocus());

    QTest::mouseClick(other, Qt::LeftButton); // another field: the focus moves and stays
    pumpEvents(100);
    EXPECT_TRUE(other->hasFocus());

    QTest::mouseClick(background, Qt::LeftButton); // the background: dismissed, but not at once
    // Checked before any events are run: the press itself must leave the focus in place, and only
    // the wait below sees it go.
    EXPECT_TRUE(other->hasFocus());
    EXPECT_TRUE(waitUntil([&] { return !other->hasFocus(); }, 20000));
    EXPECT_FALSE(AppKeyboard::isEditableFocus());
}

TEST(AppKeyboard, DismissIfIdleLeavesAFocusedFieldAlone)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *field = new QLineEdit;
    auto *button = new QPushButton("ok");
    layout->addWidget(field);
    layout->addWidget(button);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    field->setFocus();
    AppKeyboard::dismissIfIdle();
    pumpEvents(120);
    EXPECT_TRUE(field->hasFocus());

    // A button can hold the focus without being editable, so this counts as idle. The focus must
    // then end on no widget at all and not move on to the field.
    button->setFocus();
    AppKeyboard::dismissIfIdle();
    EXPECT_TRUE(waitUntil([&] { return !button->hasFocus(); })); // no field held the focus: it is taken away
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
    EXPECT_FALSE(AppKeyboard::isEditableFocus());
}
