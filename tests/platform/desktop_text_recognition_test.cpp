#include "platform/desktop_text_recognition.h"

#include "core/recognition/local_text_recognition.h"
#include "features/smart_entry/presentation/smart_entry_readers.h"
#include "features/smart_entry/presentation/smart_entry_recognition.h"
#include "support/async_test.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>

using namespace Qt::Literals::StringLiterals;

namespace {

// A picture of a phone label: black text lines on white, drawn at a size a camera would give.
QString drawLabel(const QTemporaryDir &dir, const QString &name, const QStringList &lines)
{
    QImage image(1400, 140 * int(lines.size()) + 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(u"DejaVu Sans"_s);
    font.setPixelSize(56);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(QPoint(60, 110 + 140 * i), lines.at(i));
    painter.end();
    const QString path = dir.filePath(name);
    image.save(path);
    return path;
}

class DesktopTextRecognition : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        registerDesktopTextRecognition();
    }
    void TearDown() override { MethodChannelRegistry::removeHandler(LocalTextRecognition::channelName); }

    QTemporaryDir dir;
};

} // namespace

TEST_F(DesktopTextRecognition, ReadsAnImeiLabel)
{
    const QString path = drawLabel(dir, u"imei.png"_s, {u"IMEI1: 356938035643809"_s});
    const LocalTextRecognitionResult result = runTask(LocalTextRecognition::recognizeText(path));
    EXPECT_EQ(LocalTextRecognition::extractBestImei(result.text()), u"356938035643809"_s) << result.text().toStdString();
    ASSERT_FALSE(result.lines().isEmpty());
    const auto box = result.lines().first().rect();
    ASSERT_TRUE(box.has_value());
    EXPECT_LT(box->left, 0.2);
    EXPECT_GT(box->right, 0.5);
    EXPECT_GT(box->top, 0.1); // the line sits in the middle band of the picture
    EXPECT_LT(box->bottom, 0.9);
}

TEST_F(DesktopTextRecognition, CropsAndGivesBoxesInWholePictureFractions)
{
    const QString path = drawLabel(dir, u"two.png"_s, {u"MODEL A2849"_s, u"SN DDH325X29T"_s});
    LocalTextRecognitionOptions options;
    options.fast = true;
    ChannelValue crop;
    crop.insert(u"left"_s, 0.0);
    crop.insert(u"top"_s, 0.5);
    crop.insert(u"right"_s, 1.0);
    crop.insert(u"bottom"_s, 1.0);
    options.cropRect = crop;
    const LocalTextRecognitionResult result = runTask(LocalTextRecognition::recognizeText(path, options));
    EXPECT_FALSE(result.text().contains(u"MODEL"_s)) << result.text().toStdString();
    EXPECT_EQ(LocalTextRecognition::bestCandidate(result, LocalTextRecognitionValueKind::serialNumberOnly),
              u"DDH325X29T"_s);
    ASSERT_FALSE(result.lines().isEmpty());
    ASSERT_TRUE(result.lines().first().rect().has_value());
    EXPECT_GE(result.lines().first().rect()->top, 0.5);
}

TEST_F(DesktopTextRecognition, ReportsFailuresAsPlatformErrors)
{
    try {
        runTask(LocalTextRecognition::recognizeText(dir.filePath(u"missing.png"_s)));
        FAIL() << "a missing picture must fail";
    } catch (const PlatformException &error) {
        EXPECT_EQ(error.code(), u"IMAGE_UNREADABLE"_s);
    }
    EXPECT_THROW(runTask(LocalTextRecognition::recognizeText(u" "_s)), PlatformException);
    EXPECT_THROW(runTask(MethodChannel(LocalTextRecognition::channelName).invokeMethod(u"other"_s)),
                 MissingPluginException);
}

TEST_F(DesktopTextRecognition, GivesUpAReadingPastItsTimeLimit)
{
    const QString path = drawLabel(dir, u"slow.png"_s, {u"IMEI1: 356938035643809"_s, u"SN DDH325X29T"_s});
    // However fast this machine reads, the reading is held on its worker until its limit has passed: it is
    // given up there, and the worker is free again.
    registerDesktopTextRecognition({.holdReading = [](const QDeadlineTimer &deadline) {
        while (!deadline.isForever() && !deadline.hasExpired())
            QThread::msleep(1);
    }});
    LocalTextRecognitionOptions options;
    options.timeLimit = std::chrono::milliseconds(1);
    try {
        runTask(LocalTextRecognition::recognizeText(path, options));
        ADD_FAILURE() << "a reading past its limit must fail";
    } catch (const PlatformException &error) {
        EXPECT_EQ(error.code(), u"TIMEOUT"_s);
        // Given up before the recogniser read anything: the hold the handler was registered with ran first.
        EXPECT_EQ(error.message().toStdString(), "The reading waited past its time limit.");
    }
    registerDesktopTextRecognition();
    // The worker is free again at once: the next reading goes through.
    const LocalTextRecognitionResult result = runTask(LocalTextRecognition::recognizeText(path));
    EXPECT_TRUE(result.text().contains(u"DDH325X29T"_s)) << result.text().toStdString();
}

// The passes of smart stock-in with the real recogniser: an About screen painted like a phone's.
TEST_F(DesktopTextRecognition, SmartEntryReadsAPaintedAboutScreen)
{
    QImage image(900, 1200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(u"Noto Sans CJK SC"_s);
    font.setPixelSize(44);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QStringList lines = {u"关于本机"_s, u"名称    iPhone"_s, u"型号名称    iPhone 14 Pro"_s,
                               u"型号号码    MQ0D3CH/A"_s, u"序列号    F2LXK0ABCD12"_s, u"总容量    256 GB"_s};
    for (int i = 0; i < lines.size(); ++i)
        painter.drawText(QPoint(50, 140 + 150 * i), lines.at(i));
    painter.end();
    const QString path = dir.filePath(u"about.png"_s);
    ASSERT_TRUE(image.save(path));

    // Longer limits than the page's: the sanitized build on a busy machine reads slowly.
    const SmartImageReader reader(
        [](QString file, LocalTextRecognitionOptions options) {
            return LocalTextRecognition::recognizeText(std::move(file), std::move(options));
        },
        std::chrono::seconds(90), std::chrono::seconds(90), std::chrono::seconds(90));
    const QString text = runTask(reader.read(path, false, 0));
    const smart_entry::ExtractedInfo facts = smart_entry::extractInfo(text);
    EXPECT_EQ(facts.model, u"iPhone 14 Pro"_s) << text.toStdString();
    EXPECT_FALSE(facts.storage.isEmpty()) << text.toStdString();
}
