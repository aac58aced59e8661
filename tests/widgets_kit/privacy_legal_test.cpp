/*
 * Checks how legal text is split into bold and plain runs, how the document views are laid out,
 * and how the consent gate reacts to stored answers, clicks and failed writes. The gate tests
 * share a fixture that opens AppStorage on its own temporary directory and closes it again, so
 * answers recorded by one test do not reach the next. Storage and the registered document view are
 * both reached through static calls, so a test that changes either one affects what runs after it
 * until it is set up again.
 */
#include "core/privacy/privacy_consent_gate.h"
#include "core/privacy/sensitive_permission_purpose.h"
#include "core/storage/app_storage.h"
#include "core/storage/memory_secret_store.h"
#include "core/widgets/i18n_text.h"
#include "features/legal/presentation/legal_document_page.h"
#include "features/legal/presentation/legal_views.h"
#include "support/async_test.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(LegalDocument, ParagraphRunsFollowTheAsteriskRule)
{
    using R = LegalRun;
    // Only a closed pair of double asterisks with text between them on one line makes a bold run.
    // A lone marker, a pair split by a newline and the empty pair "****" stay literal in a single
    // plain run. No empty runs are produced: text that is bold from end to end gives one run, not
    // three.
    const struct {
        const char *text;
        QList<LegalRun> runs;
    } cases[] = {
        {"a **b** c **d**", {R{"a ", false}, R{"b", true}, R{" c ", false}, R{"d", true}}},
        {"a **b** c **d** e", {R{"a ", false}, R{"b", true}, R{" c ", false}, R{"d", true}, R{" e", false}}},
        {"只有 ** 一对", {R{"只有 ** 一对", false}}},
        {"跨行 **a\nb** 不算", {R{"跨行 **a\nb** 不算", false}}},
        {"****", {R{"****", false}}},
        {"**手机号码**", {R{"手机号码", true}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(buildParagraphRuns(QString::fromUtf8(c.text)), c.runs) << c.text;
}

TEST(LegalDocument, SectionsAndEmbeddedForm)
{
    const auto &agreement = legalDocumentSections(LegalDocumentType::userAgreement);
    // An ASSERT, because agreement[5] is read further down and must exist.
    ASSERT_EQ(agreement.size(), 8);
    for (const LegalSection &s : agreement)
        EXPECT_EQ(s.paragraphs.size(), 2) << s.title.toStdString();
    const auto &policy = legalDocumentSections(LegalDocumentType::privacyPolicy);
    ASSERT_EQ(policy.size(), 10);
    // Paragraphs per section, in document order. The size check above keeps the ten lookups in
    // range.
    const QList<int> counts{3, 8, 6, 4, 2, 3, 4, 2, 1, 4};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(policy[i].paragraphs.size(), counts[i]) << policy[i].title.toStdString();
    EXPECT_EQ(policy[0].title, "一、政策说明与适用范围");
    EXPECT_EQ(agreement[5].title, "六、服务变更、中断与终止");

    // The last argument selects the embedded form, which leaves out the title and the card but
    // keeps the dates and the note.
    LegalDocumentContent embedded(LegalDocumentType::privacyPolicy, QMargins(8, 8, 8, 8), true);
    EXPECT_EQ(embedded.findChild<Text *>("legalTitle"), nullptr);
    EXPECT_EQ(embedded.findChild<QWidget *>("legalCard"), nullptr);
    EXPECT_NE(embedded.findChild<Text *>("legalDates"), nullptr);
    EXPECT_NE(embedded.findChild<Text *>("legalNote"), nullptr);
    LegalDocumentContent full(LegalDocumentType::userAgreement, QMargins(8, 8, 8, 8), false);
    ASSERT_NE(full.findChild<Text *>("legalTitle"), nullptr);
    EXPECT_EQ(full.findChild<Text *>("legalTitle")->text(), "Quindaroz用户协议");
    EXPECT_EQ(full.findChildren<Text *>("legalSectionTitle").size(), 8);
}

TEST(PermissionPurpose, AnswersTrueAtOnce)
{
    // The first argument is null in both calls, so the answer must come without a widget to work
    // from.
    EXPECT_TRUE(runTask(confirmSensitivePermissionPurpose(nullptr, "拍照", SensitivePermissionKind::camera)));
    EXPECT_TRUE(runTask(confirmImageSourcePermissionPurpose(nullptr, "拍摄个人头像并上传到你的账号资料",
                                                            "从手机相册选择个人头像并上传到你的账号资料",
                                                            ImageSourceKind::gallery)));
}

class PrivacyConsentGateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerLegalViews();
        // gtest builds a new fixture object for each test, so `dir` is a new directory each time.
        // It is removed only after TearDown has closed the storage.
        runTask(AppStorage::initForTesting(dir.path(), std::make_unique<MemorySecretStore>()));
    }
    void TearDown() override { AppStorage::resetForTesting(); }
    // An empty optional leaves its key as it was, so a test can change one value and keep the
    // other.
    void store(std::optional<bool> accepted, std::optional<QString> version)
    {
        if (accepted)
            runTask(AppStorage::setBool("privacy_consent_accepted", *accepted));
        if (version)
            runTask(AppStorage::setString("privacy_consent_version", *version));
    }
    QTemporaryDir dir;
};

TEST_F(PrivacyConsentGateTest, OnlyTheCurrentVersionCountsAsAccepted)
{
    EXPECT_FALSE(PrivacyConsentGate::isCurrentVersionAccepted());
    store(true, QString("2025-01-01"));
    EXPECT_FALSE(PrivacyConsentGate::isCurrentVersionAccepted());
    store(false, QString("2026-07-09"));
    EXPECT_FALSE(PrivacyConsentGate::isCurrentVersionAccepted());
    // Only the flag changes here; the current version is still stored from the previous step. Flag
    // and version now both match, which neither earlier combination managed.
    store(true, std::nullopt);
    EXPECT_TRUE(PrivacyConsentGate::isCurrentVersionAccepted());
    auto *child = new QWidget;
    PrivacyConsentGate gate(child, {});
    EXPECT_TRUE(gate.accepted());
    gate.show();
    EXPECT_TRUE(child->isVisible());
}

TEST_F(PrivacyConsentGateTest, AgreeingTwiceRecordsOnceAndCallsBackOnce)
{
    int callbacks = 0;
    auto *child = new QWidget;
    PrivacyConsentGate gate(child, [&] { ++callbacks; });
    gate.show();
    EXPECT_FALSE(child->isVisible());
    auto *agree = gate.findChild<QPushButton *>("consentAgree");
    ASSERT_TRUE(agree);
    // Both clicks come before the test runs the event loop again, so the second must not start
    // another round.
    agree->click();
    agree->click();
    ASSERT_TRUE(waitUntil([&] { return gate.accepted(); }));
    // Leaves time for a late second callback, which would otherwise go unnoticed by the count
    // below.
    pumpEvents(20);
    EXPECT_EQ(callbacks, 1);
    EXPECT_TRUE(child->isVisible());
    EXPECT_EQ(AppStorage::getString("privacy_consent_version"), QString("2026-07-09"));
    EXPECT_TRUE(PrivacyConsentGate::isCurrentVersionAccepted());
}

TEST_F(PrivacyConsentGateTest, AFailedWriteGivesTheButtonsBack)
{
    PrivacyConsentGate gate(new QWidget, {});
    // The gate is built while the storage is open, so only the writes made by agree() meet the
    // closed store. TearDown then resets a second time.
    AppStorage::resetForTesting(); // the store is closed: every write fails
    runTask(gate.agree());
    EXPECT_FALSE(gate.accepted());
    EXPECT_FALSE(gate.submitting());
    EXPECT_TRUE(gate.findChild<QPushButton *>("consentAgree")->isEnabled());
}

TEST_F(PrivacyConsentGateTest, DisagreeWithdrawsAndLeaves)
{
    // Starts from a recorded answer so that there is something to withdraw. Afterwards the flag is
    // stored as false, while the version is gone altogether.
    store(true, QString("2025-01-01"));
    bool left = false;
    PrivacyConsentGate gate(new QWidget, {}, nullptr, [&] { left = true; });
    gate.setPreviewDocument(LegalDocumentType::privacyPolicy);
    EXPECT_TRUE(gate.findChild<LegalDocumentContent *>());
    gate.setPreviewDocument(std::nullopt);
    runTask(gate.disagree());
    EXPECT_TRUE(left);
    EXPECT_EQ(AppStorage::getBool("privacy_consent_accepted"), false);
    EXPECT_FALSE(AppStorage::getString("privacy_consent_version").has_value());
}

TEST_F(PrivacyConsentGateTest, PreviewWithoutARegisteredDocumentViewKeepsItsBackButton)
{
    // An empty view replaces the one SetUp registered, so the preview has no document to show but
    // must still offer a way back.
    PrivacyConsentGate::setDocumentView({});
    PrivacyConsentGate gate(new QWidget, {});
    gate.setPreviewDocument(LegalDocumentType::userAgreement);
    EXPECT_FALSE(gate.findChild<LegalDocumentContent *>());
    auto *back = gate.findChild<QPushButton *>("previewBack");
    ASSERT_TRUE(back);
    back->click();
    EXPECT_FALSE(gate.previewDocument().has_value());
    registerLegalViews();
}
