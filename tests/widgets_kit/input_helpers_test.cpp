#include "core/widgets/app_input_formatters.h"
#include "core/widgets/app_keyboard.h"
#include "core/widgets/app_keyboard_lift.h"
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
QString pasteInto(QValidator *validator, const QString &old, const QString &typed, int *caret = nullptr)
{
    QLineEdit field;
    field.setValidator(validator);
    field.setText(old);
    QGuiApplication::clipboard()->setText(typed);
    field.end(false);
    field.paste();
    if (caret)
        *caret = field.cursorPosition();
    return field.text();
}

} // namespace

TEST(AppInputFormatters, MoneyAcceptsPlainDecimalsAndRefusesEverythingElse)
{
    const struct {
        const char *old;
        const char *typed;
        const char *result;
    } cases[] = {
        {"", ".", "0."},
        {"12", ".", "12."},
        {"", ".5", ".5"},
        {"", "12.50", "12.50"},
        {"", "123456789012.123456", "123456789012.123456"},
        {"1.5", ".2", "1.5"},        // a second point
        {"7", "-1", "7"},            // a minus sign
        {"", "1,200", ""},           // a thousands comma
        {"8", "１２", "8"},          // full-width digits
        {"3", "¥1,200.505", "3"},    // a pasted price with a currency sign
    };
    for (const auto &c : cases) {
        QValidator *money = AppInputFormatters::money(nullptr);
        EXPECT_EQ(pasteInto(money, QString::fromUtf8(c.old), QString::fromUtf8(c.typed)), QString::fromUtf8(c.result))
            << c.old << " + " << c.typed;
        delete money;
    }
    int caret = -1;
    std::unique_ptr<QValidator> money(AppInputFormatters::money(nullptr));
    EXPECT_EQ(pasteInto(money.get(), "", ".", &caret), "0.");
    EXPECT_EQ(caret, 2);
}

TEST(AppInputFormatters, PhoneAndIntegerKeepDigitsOnly)
{
    std::unique_ptr<QValidator> phone(AppInputFormatters::phone(nullptr));
    EXPECT_EQ(pasteInto(phone.get(), "", "138-0013 8000 9"), "13800138000"); // 12 digits: the first 11
    EXPECT_EQ(pasteInto(phone.get(), "", "+86 138 0013 8000"), "86138001380");
    EXPECT_EQ(pasteInto(phone.get(), "", "１３８"), "");
    std::unique_ptr<QValidator> integer(AppInputFormatters::integer(nullptr));
    EXPECT_EQ(pasteInto(integer.get(), "1", "2 台, 3"), "123");
    EXPECT_EQ(pasteInto(integer.get(), "", "12345678901234567890"), "12345678901234567890");
}

TEST(AppKeyboardLift, ForRectKeepsTheFieldAboveTheKeyboard)
{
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
    QLineEdit hidden;
    EXPECT_DOUBLE_EQ(appKeyboardLiftForInput(&hidden, QSizeF(400, 800), 88, 14, 300), 88);
    EXPECT_DOUBLE_EQ(appKeyboardLiftForInput(&hidden, QSizeF(400, 800), 88, 14, 0), 0);
    EXPECT_DOUBLE_EQ(appKeyboardLiftForInput(nullptr, QSizeF(400, 800), 88, 14, 300), 88);
}

TEST(AppKeyboardLift, TheLastRequestWinsAndTinyChangesAreIgnored)
{
    AppKeyboardLift::set(0);
    QSignalSpy spy(&AppKeyboardLift::instance(), &AppKeyboardLift::valueChanged);
    AppKeyboardLift::setAfterFrame(120);
    AppKeyboardLift::set(0);
    pumpEvents(20);
    EXPECT_DOUBLE_EQ(AppKeyboardLift::current(), 0);

    AppKeyboardLift::setAfterFrame(100);
    pumpEvents(20);
    EXPECT_DOUBLE_EQ(AppKeyboardLift::current(), 100);
    AppKeyboardLift::set(100.3);
    EXPECT_DOUBLE_EQ(AppKeyboardLift::current(), 100);
    AppKeyboardLift::set(101);
    EXPECT_DOUBLE_EQ(AppKeyboardLift::current(), 101);
    for (double bad : {-5.0, std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()}) {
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
    pumpEvents(100);
    EXPECT_TRUE(field->hasFocus());

    QTest::mouseClick(other, Qt::LeftButton); // another field: the focus moves and stays
    pumpEvents(100);
    EXPECT_TRUE(other->hasFocus());

    QTest::mouseClick(background, Qt::LeftButton); // the background: dismissed, but not at once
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

    button->setFocus();
    AppKeyboard::dismissIfIdle();
    pumpEvents(120);
    EXPECT_FALSE(button->hasFocus()); // no field held the focus: it is taken away
    EXPECT_EQ(QApplication::focusWidget(), nullptr);
    EXPECT_FALSE(AppKeyboard::isEditableFocus());
}
