// The desktop screens and dialogs, or their states, that the untranslated-text walk does not reach (the
// sign-in page's other forms and its account question, a repair order's nameless customer, the mini program's
// page) read in English and in Uyghur, through the walk's own check (tests/support/untranslated_texts.h).
#include "desktop/auth/account_type_chooser.h"
#include "desktop/auth/auth_page_fixture.h"
#include "desktop/settings/desktop_channel_intro_dialog.h"
#include "desktop/workshop/desktop_add_repair_dialog.h"

#include "core/utils/fire_and_forget.h"
#include "support/test_shots.h"
#include "support/untranslated_texts.h"
#include "support/widget_fixture.h"

#include "core/widgets/i18n_text.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QDialog>
#include <QPointer>
#include <QPushButton>
#include <gtest/gtest.h>

#include <functional>

namespace {
namespace unreached_states_language_test {

using namespace Qt::StringLiterals;

const char *const shownLanguages[] = {"en", "ug"};

// The shown top-level dialog named `name`, waited for.
QDialog *waitForDialog(const QString &name)
{
    QDialog *found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (QWidget *widget : QApplication::topLevelWidgets())
                if (widget->isVisible() && widget->objectName() == name)
                    return (found = qobject_cast<QDialog *>(widget)) != nullptr;
            return false;
        },
        20000);
    return found;
}

void expectTranslated(QWidget *screen, const QString &shot, const QStringList &data = {})
{
    settleEvents();
    test_shots::keep(screen, shot);
    const QStringList faults = untranslatedTexts(screen, data);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

// Opens a dialog through `open` (whose task ends when the dialog closes), brings it to the state under test with
// `prepare`, checks its texts and closes it again.
void expectDialogTranslated(const std::function<QCoro::Task<void>()> &open, const QString &name,
                            const std::function<void(QDialog *)> &prepare, const QString &shot,
                            const QStringList &data = {})
{
    bool closed = false;
    auto opening = [&]() -> QCoro::Task<void> {
        co_await open();
        closed = true;
    };
    startDetached(opening());
    QDialog *dialog = waitForDialog(name);
    ASSERT_NE(dialog, nullptr);
    if (prepare)
        prepare(dialog);
    expectTranslated(dialog, shot, data);
    dialog->reject();
    ASSERT_TRUE(waitUntil([&] { return closed; }));
}

using SignInStates = AuthPageFixture;
using DialogStates = WidgetFixture;
using UntranslatedCheck = WidgetFixture;

} // namespace unreached_states_language_test
} // namespace

using unreached_states_language_test::DialogStates;
using unreached_states_language_test::SignInStates;
using unreached_states_language_test::UntranslatedCheck;

// The check goes by where a text stands, not by its words: the shop sends "颜色" as a value, and a caption "颜色"
// set without the translator, or one whose row is missing, still fails; the shop's own texts pass.
TEST_F(UntranslatedCheck, CaptionsFailEvenWhenTheShopSendsTheSameWord)
{
    using namespace unreached_states_language_test;
    runTask(languages->setLanguage(u"en"_s));
    auto *layout = new QVBoxLayout(window.get());
    auto *raw = new QLabel(u"颜色"_s);
    raw->setObjectName(u"rawCaption"_s);
    auto *noRow = new Text(u"没有这一行的标题"_s);
    noRow->setObjectName(u"captionWithoutRow"_s);
    auto *translated = new Text(u"颜色"_s);
    auto *shopName = new Text;
    shopName->setShopText(u"颜色"_s);
    auto *shopPlain = new QLabel(u"现金"_s);
    markShopText(shopPlain);
    auto *box = new QLineEdit(u"颜色"_s);
    for (QWidget *widget : std::initializer_list<QWidget *>{raw, noRow, translated, shopName, shopPlain, box})
        layout->addWidget(widget);
    settleEvents();
    ASSERT_NE(translated->text(), u"颜色"_s);

    const QStringList faults = untranslatedTexts(window.get(), {u"颜色"_s, u"没有这一行的标题"_s});
    ASSERT_EQ(faults.size(), 2) << faults.join(u'\n').toStdString();
    EXPECT_TRUE(faults[0].contains(u"rawCaption"_s)) << faults[0].toStdString();
    EXPECT_TRUE(faults[1].contains(u"captionWithoutRow"_s)) << faults[1].toStdString();
    // What a reply put in a text box is its own.
    EXPECT_EQ(untranslatedTexts(box).size(), 1);
}

// A widget marked as the shop's that draws its own composite (a card, a chip, a combo box of suppliers) or a label
// built of runs some of which are the shop's is read run by run: the shop's runs pass, a caption of the client's
// among them still fails. A text box is read once, as what it holds, not again as its view port's painting.
TEST_F(UntranslatedCheck, CompositesOfTheShopsTextsStillCatchTheClientsCaptions)
{
    using namespace unreached_states_language_test;
    runTask(languages->setLanguage(u"en"_s));
    const QStringList data{u"苹果二手"_s, u"华强北数码"_s, u"展柜样机"_s, u"老客户"_s};
    const auto shopRun = [](const QString &text) {
        TextSpan run{text};
        run.shop = true;
        return run;
    };
    struct Case {
        const char *name;
        std::function<QWidget *()> make;
        bool fails;
    };
    const QList<Case> cases{
        {"a marked chip of the shop's category and a count",
         [] {
             auto *chip = new QPushButton(u"苹果二手  11"_s);
             markShopText(chip);
             return chip;
         },
         false},
        {"a marked chip with a raw caption beside the shop's name",
         [] {
             auto *chip = new QPushButton(u"苹果二手 颜色"_s);
             markShopText(chip);
             return chip;
         },
         true},
        {"a marked combo box: the shop's supplier and a raw first choice",
         [] {
             auto *combo = new QComboBox;
             markShopText(combo);
             combo->addItem(u"华强北数码"_s);
             combo->addItem(u"不选择"_s);
             return combo;
         },
         true},
        {"a marked combo box: the shop's supplier after a translated first choice",
         [] {
             auto *combo = new QComboBox;
             markShopText(combo);
             combo->addItem(u"No supplier"_s);
             combo->addItem(u"华强北数码"_s);
             return combo;
         },
         false},
        {"a label of a translated caption and the shop's remark",
         [shopRun] { return new Text(TextSpan{QString(), {TextSpan{u"备注"_s}, TextSpan{u"："_s}, shopRun(u"展柜样机"_s)}}); },
         false},
        {"a label of a caption without a row and the shop's remark",
         [shopRun] { return new Text(TextSpan{QString(), {TextSpan{u"没有这一行的标题"_s}, shopRun(u"展柜样机"_s)}}); },
         true},
        {"a text box holding what a reply put there",
         [] { return new QPlainTextEdit(u"老客户"_s); },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Inside the window, under its scope and language.
        auto holder = std::make_unique<QWidget>(window.get());
        auto *layout = new QVBoxLayout(holder.get());
        layout->addWidget(c.make());
        holder->resize(360, 120);
        holder->show();
        settleEvents();
        const QStringList faults = untranslatedTexts(window.get(), data);
        EXPECT_EQ(!faults.isEmpty(), c.fails) << faults.join(u'\n').toStdString();
    }
}

TEST_F(SignInStates, OtherFormsAndTheAccountQuestionReadInTheWindowsLanguage)
{
    using namespace unreached_states_language_test;
    struct FormCase {
        const char *name;
        DesktopAuthMode mode;
        bool signedIn; // the reset form is the change of password then
    };
    const FormCase cases[] = {
        {"register", DesktopAuthMode::register_, false},
        {"reset", DesktopAuthMode::forgot, false},
        {"change_password", DesktopAuthMode::forgot, true},
    };
    for (const char *language : shownLanguages) {
        runTask(languages->setLanguage(QString::fromLatin1(language)));
        for (const FormCase &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in " + language);
            if (c.signedIn)
                storeBoss(u"12"_s, R"({"phone":"13912345678"})");
            open(c.mode);
            expectTranslated(page, u"unreached_sign_in_%1_%2"_s.arg(QLatin1String(c.name), QLatin1String(language)),
                             {u"13912345678"_s});
            delete page.data();
            runTask(AppStorage::clearAuth());
        }

        SCOPED_TRACE(std::string("account question in ") + language);
        open(DesktopAuthMode::forgot);
        expectDialogTranslated([&] { return askAccountType(page, u"该手机号同时绑定多个账号，请选择要找回的账号"_s).then([](QString) {}); },
                               u"accountTypeChooser"_s, {}, u"unreached_account_question_%1"_s.arg(QLatin1String(language)));
        delete page.data();
    }
}

TEST_F(DialogStates, ReadInTheWindowsLanguage)
{
    using namespace unreached_states_language_test;
    for (const char *language : shownLanguages) {
        runTask(languages->setLanguage(QString::fromLatin1(language)));
        {
            SCOPED_TRACE(std::string("repair order with a nameless customer in ") + language);
            expectDialogTranslated(
                [&] {
                    return showDesktopAddRepairDialog(window.get(), [](QWidget *) -> QCoro::Task<std::optional<json::object>> {
                        co_return json::object{{"id", 7}, {"phone", "13700000000"}};
                    }).then([](bool) {});
                },
                u"desktopFormDialog"_s,
                [](QDialog *dialog) {
                    QTest::mouseClick(dialog->findChild<QPushButton *>(u"addRepairChooseCustomer"_s), Qt::LeftButton);
                    ASSERT_TRUE(waitUntil([&] { return dialog->findChild<QWidget *>(u"addRepairCustomerPhone"_s)->isVisible(); }));
                },
                u"unreached_add_repair_nameless_%1"_s.arg(QLatin1String(language)), {u"13700000000"_s});
        }
        {
            SCOPED_TRACE(std::string("mini program page in ") + language);
            expectDialogTranslated(
                [&] { return showDesktopChannelIntroDialog(window.get(), DesktopChannelIntroKind::miniProgram); },
                u"desktopChannelIntroDialog"_s, {}, u"unreached_mini_program_%1"_s.arg(QLatin1String(language)));
        }
    }
}
