/*
 * Tests the way of a picture from the user's choice to a file ready for upload. A fake picker
 * stands in for the platform one to show which options and limits the pipeline passes on and how
 * it trims the answer. The file dialog picker is driven through a real Qt dialog by timers that
 * fire while its task is waiting. The last group registers a handler on a method channel, checks
 * the arguments sent to it, and checks that a failed or unusable reply falls back to the original
 * file.
 */
#include "core/images/upload_image_pipeline.h"

#include "core/widgets/app_action_sheet.h"
#include "core/channels/method_channel.h"
#include "core/utils/json_value.h"
#include "support/async_test.h"

#include "core/images/file_dialog_image_picker.h"

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Answers with the files it was given and records what it was asked.
class FakePicker : public AppImagePicker
{
public:
    QList<AppPickedFile> files;
    std::optional<AppImagePickerSource> askedSource;
    // No test passes -1 as a limit, so this value means that pickMultiImage has not been called.
    int askedLimit = -1;
    AppImagePickerOptions askedOptions;

    QCoro::Task<std::optional<AppPickedFile>> pickImage(AppImagePickerSource source,
                                                        AppImagePickerOptions options) override
    {
        askedSource = source;
        askedOptions = options;
        if (files.isEmpty())
            co_return std::nullopt;
        co_return files.first();
    }
    QCoro::Task<QList<AppPickedFile>> pickMultiImage(int limit, AppImagePickerOptions options) override
    {
        askedLimit = limit;
        askedOptions = options;
        // The whole list is returned whatever the limit, so any trimming seen in a test was done
        // by the pipeline.
        co_return files;
    }
};

// Paths count from zero: two files are /p/0.jpg and /p/1.jpg, which lets a test recognise the
// first one by its path.
QList<AppPickedFile> pickedFiles(int count)
{
    QList<AppPickedFile> files;
    for (int i = 0; i < count; ++i)
        files.append({QStringLiteral("/p/%1.jpg").arg(i), QStringLiteral("%1.jpg").arg(i)});
    return files;
}

TEST(UploadImagePipeline, PickSingleMarksTheSourceAndPassesSizeOptions)
{
    auto picker = std::make_shared<FakePicker>();
    // The picker holds no files yet, so it answers nothing, and the pipeline must pass that on as
    // an empty result.
    EXPECT_FALSE(runTask(AppImageUploadPipeline::pickSingleImage(picker, AppImagePickerSource::gallery)));

    picker->files = pickedFiles(1);
    auto camera = runTask(AppImageUploadPipeline::pickSingleImage(picker, AppImagePickerSource::camera));
    ASSERT_TRUE(camera);
    EXPECT_EQ(camera->sourceType, AppImageSourceType::camera);
    // The call above leaves out the trailing flags, so these are the size and quality limits sent
    // by default.
    EXPECT_EQ(picker->askedOptions.maxWidth, 2560);
    EXPECT_EQ(picker->askedOptions.imageQuality, 92);

    // With both flags false, neither a width nor a quality is set, and full metadata is not
    // requested.
    auto gallery = runTask(AppImageUploadPipeline::pickSingleImage(picker, AppImagePickerSource::gallery, false, false));
    EXPECT_EQ(gallery->sourceType, AppImageSourceType::gallery);
    EXPECT_FALSE(picker->askedOptions.maxWidth);
    EXPECT_FALSE(picker->askedOptions.imageQuality);
    EXPECT_FALSE(picker->askedOptions.requestFullMetadata);

    // Nothing here answers the sheet, so the task has to finish with gallery by itself.
    EXPECT_EQ(runTask(showAppImageSourceSheet()), AppImagePickerSource::gallery);
}

TEST(UploadImagePipeline, PickMultiAsksForAtLeastTwoAndKeepsTheLimit)
{
    struct Case {
        int limit;
        int picked;
        int asked;
        int kept;
    };
    // A limit of 0 or 1 still asks for 2, yet keeps 1 of the 3 files returned. With a limit of 6,
    // a picker that returns 9 is cut to 6, while 4 or none are kept as they are.
    for (const Case c : {Case{0, 3, 2, 1}, Case{1, 3, 2, 1}, Case{6, 9, 6, 6}, Case{6, 0, 6, 0}, Case{6, 4, 6, 4}}) {
        SCOPED_TRACE(c.limit);
        auto picker = std::make_shared<FakePicker>();
        picker->files = pickedFiles(c.picked);
        const QList<AppPickedImage> images = runTask(AppImageUploadPipeline::pickMultiImages(picker, c.limit));
        EXPECT_EQ(picker->askedLimit, c.asked);
        ASSERT_EQ(images.size(), c.kept);
        // first() and last() must not be called on an empty list, which the row with no picked
        // files produces.
        if (c.kept > 0) {
            EXPECT_EQ(images.first().file.path, QStringLiteral("/p/0.jpg"));
            EXPECT_EQ(images.last().sourceType, AppImageSourceType::gallery);
        }
    }
}

TEST(UploadImagePipeline, SourceWordsAndNames)
{
    // Words are compared without regard to case or outer spaces, and "album" is the word for
    // gallery. An empty or unknown word gives unknown, not a default source.
    EXPECT_EQ(parseAppImageSourceType(QStringLiteral(" ALBUM ")), AppImageSourceType::gallery);
    EXPECT_EQ(parseAppImageSourceType(QStringLiteral("Camera")), AppImageSourceType::camera);
    EXPECT_EQ(parseAppImageSourceType(QString()), AppImageSourceType::unknown);
    EXPECT_EQ(parseAppImageSourceType(QStringLiteral("photo")), AppImageSourceType::unknown);

    // A preferred name wins once trimmed, and a blank one counts as absent. Otherwise the part
    // after the last slash or backslash is used; "/tmp/dir/" has nothing there, so it becomes
    // image.jpg.
    const struct {
        const char *path;
        const char *preferred;
        const char *name;
    } names[] = {
        {"C:\\Users\\me\\IMG_1.HEIC", "", "IMG_1.HEIC"},
        {"/tmp/dir/", "", "image.jpg"},
        {"", "  ", "image.jpg"},
        {"/tmp/a.png", "  mine.png ", "mine.png"},
    };
    for (const auto &n : names)
        EXPECT_EQ(AppImageUploadPipeline::resolveFilename(QString::fromUtf8(n.path), QString::fromUtf8(n.preferred)),
                  QString::fromUtf8(n.name))
            << n.path;
}

// Finds the dialog from outside, as the picker does not hand it out. Hidden dialogs are skipped
// because a closed one may still exist as a widget.
QFileDialog *openFileDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// The desktop picker reads the chosen file once its dialog has closed, answers nothing when it is cancelled,
// and is not left waiting when the dialog is destroyed while open.
TEST(FileDialogImagePicker, AnswersTheChosenFileOrNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString photo = dir.filePath(QStringLiteral("IMG_7.jpg"));
    QFile file(photo);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("JPEG");
    file.close();
    // The dialog drawn by Qt itself, whatever the platform offers.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    FileDialogImagePicker picker;

    // The timer is set before the task starts because runTask does not return until the task is
    // done. It fires from the event loop that runs meanwhile, when the dialog is already open.
    QTimer::singleShot(0, [&] {
        QFileDialog *dialog = openFileDialog();
        ASSERT_NE(dialog, nullptr);
        dialog->setDirectory(dir.path());
        dialog->selectFile(photo);
        static_cast<QDialog *>(dialog)->accept(); // QFileDialog keeps its override protected
    });
    const std::optional<AppPickedFile> chosen = runTask(picker.pickImage(AppImagePickerSource::gallery, {}));
    ASSERT_TRUE(chosen.has_value());
    // Canonical paths are compared because the temporary folder may be reached through a symbolic
    // link, which gives one file two spellings.
    EXPECT_EQ(QFileInfo(chosen->path).canonicalFilePath(), QFileInfo(photo).canonicalFilePath());
    EXPECT_EQ(chosen->name, QStringLiteral("IMG_7.jpg"));

    // The camera source opens a file dialog here too, and rejecting it must give no file.
    QTimer::singleShot(0, [] { openFileDialog()->reject(); });
    EXPECT_FALSE(runTask(picker.pickImage(AppImagePickerSource::camera, {})).has_value());

    // Destroying the dialog sends neither an accept nor a reject from the user, yet the waiting
    // task must still end, here with an empty list.
    QTimer::singleShot(0, [] { delete openFileDialog(); });
    EXPECT_TRUE(runTask(picker.pickMultiImage(3, {})).isEmpty());
    EXPECT_TRUE(waitUntil([] { return openFileDialog() == nullptr; }));
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, false);
}

// Fixture for preparePath with a handler on the image upload channel. The handler keeps a pointer
// to the fixture, so TearDown removes it before the fixture goes away. That also lets the next
// test begin without a service, which the first case of FailuresUploadTheOriginal needs.
class PreparePathTest : public ::testing::Test
{
protected:
    void TearDown() override { MethodChannelRegistry::removeHandler(QStringLiteral("qnz/image_upload")); }

    // Registers a service that records its arguments and answers `reply`.
    void serve(ChannelValue reply)
    {
        // A second call to serve within one test puts the new reply in place of the old one, while
        // calls keeps growing.
        MethodChannelRegistry::setHandler(QStringLiteral("qnz/image_upload"),
                                          [this, reply](QString method, ChannelValue args) -> QCoro::Task<ChannelValue> {
                                              calls.append({method, args});
                                              co_return reply;
                                          });
    }
    static ChannelValue map(std::initializer_list<std::pair<QString, ChannelValue>> entries)
    {
        return ChannelValue(ChannelValue::Map(entries));
    }

    QList<std::pair<QString, ChannelValue>> calls;
};

TEST_F(PreparePathTest, SendsTheArgumentsInOrderAndReadsTheReply)
{
    serve(map({{"path", " /tmp/qnz_upload_1.jpg "}, {"filename", "x.jpg"}, {"temporary", true}}));
    // The name is empty, so it is taken from the trimmed path as x.HEIC. A size of 0.0 leaves
    // maxPixelSize out of the arguments, and quality 150 is lowered to 100.
    const PreparedUploadImage prepared = runTask(AppImageUploadPipeline::preparePath(
        QString(), QStringLiteral(" /pics/x.HEIC "), AppImageSourceType::gallery, 0.0, true, 150));

    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].first, QStringLiteral("prepareImageForUpload"));
    // Comparing the JSON as text checks the order of the keys as well as their values; gallery
    // travels as "album".
    EXPECT_EQ(toJsonText(calls[0].second.toJson()),
              QStringLiteral(R"({"path":"/pics/x.HEIC","filename":"x.HEIC","sourceType":"album","forceJpeg":true,"jpegQuality":100})"));
    EXPECT_EQ(prepared.path, QStringLiteral("/tmp/qnz_upload_1.jpg"));
    EXPECT_EQ(prepared.filename, QStringLiteral("x.jpg"));
    EXPECT_TRUE(prepared.temporary);
    EXPECT_EQ(prepared.sourcePath, QStringLiteral("/pics/x.HEIC"));

    // The opposite ends: quality 0 is raised to 1, and a size above zero adds maxPixelSize between
    // sourceType and forceJpeg.
    runTask(AppImageUploadPipeline::preparePath(QStringLiteral("a.jpg"), QStringLiteral("/a.jpg"),
                                                AppImageSourceType::camera, 1600.0, false, 0));
    const ChannelValue::Map second = calls[1].second.toMap();
    QStringList keys;
    for (const auto &entry : second)
        keys << entry.first;
    EXPECT_EQ(keys.join(u','), QStringLiteral("path,filename,sourceType,maxPixelSize,forceJpeg,jpegQuality"));
    EXPECT_EQ(calls[1].second.value(QStringLiteral("maxPixelSize")).toDouble(), 1600.0);
    EXPECT_EQ(calls[1].second.value(QStringLiteral("sourceType")).toString(), QStringLiteral("camera"));
    EXPECT_EQ(calls[1].second.value(QStringLiteral("jpegQuality")).toInt(), 1);
}

TEST_F(PreparePathTest, NeverMarksTheUsersOwnFileTemporary)
{
    // The same path back with temporary true; an empty path and name keep the given ones.
    serve(map({{"path", "/pics/a.jpg"}, {"filename", ""}, {"temporary", true}}));
    // The reply says temporary, but its path equals the source path, so the flag is dropped and
    // the file still counts as the user's own.
    PreparedUploadImage prepared = runTask(AppImageUploadPipeline::preparePath(
        QStringLiteral("a.jpg"), QStringLiteral("/pics/a.jpg"), AppImageSourceType::gallery));
    EXPECT_FALSE(prepared.temporary);
    EXPECT_EQ(prepared.filename, QStringLiteral("a.jpg"));

    // An empty path is replaced by the source path, which again makes the result the user's own
    // file, whatever the flag says.
    serve(map({{"path", ""}, {"temporary", true}}));
    prepared = runTask(AppImageUploadPipeline::preparePath({}, QStringLiteral("/pics/b.png"), AppImageSourceType::gallery));
    EXPECT_EQ(prepared.path, QStringLiteral("/pics/b.png"));
    EXPECT_FALSE(prepared.temporary);

    // "temporary" must be the boolean true.
    serve(map({{"path", "/tmp/c.jpg"}, {"temporary", "true"}}));
    // The new path is accepted although the flag is text; only the flag is turned down, so the two
    // are judged separately.
    prepared = runTask(AppImageUploadPipeline::preparePath({}, QStringLiteral("/pics/c.png"), AppImageSourceType::gallery));
    EXPECT_EQ(prepared.path, QStringLiteral("/tmp/c.jpg"));
    EXPECT_FALSE(prepared.temporary);
}

TEST_F(PreparePathTest, FailuresUploadTheOriginal)
{
    // No service at all, a service that fails, and a reply that is not a map.
    const auto expectOriginal = [](const PreparedUploadImage &prepared) {
        EXPECT_EQ(prepared.path, QStringLiteral("/pics/d.webp"));
        EXPECT_EQ(prepared.sourcePath, QStringLiteral("/pics/d.webp"));
        EXPECT_EQ(prepared.filename, QStringLiteral("d.webp"));
        EXPECT_FALSE(prepared.temporary);
    };
    // Must run before any handler is set in this test, since it covers the channel without a
    // service.
    expectOriginal(runTask(AppImageUploadPipeline::preparePath({}, QStringLiteral("/pics/d.webp"), AppImageSourceType::unknown)));

    MethodChannelRegistry::setHandler(QStringLiteral("qnz/image_upload"), [](QString, ChannelValue) -> QCoro::Task<ChannelValue> {
        throw PlatformException(QStringLiteral("PREPARE_FAILED"));
        // Never reached, but a co_return makes the lambda a coroutine. The exception is therefore
        // stored in the task and appears when it is awaited, as with a real service that fails.
        co_return {};
    });
    expectOriginal(runTask(AppImageUploadPipeline::preparePath({}, QStringLiteral("/pics/d.webp"), AppImageSourceType::unknown)));

    // The reply is plain text and not a map, so the path in it is ignored.
    serve(ChannelValue(QStringLiteral("/tmp/other.jpg")));
    expectOriginal(runTask(AppImageUploadPipeline::preparePath({}, QStringLiteral("/pics/d.webp"), AppImageSourceType::unknown)));
}

TEST_F(PreparePathTest, BlankPathDoesNotCallTheService)
{
    // The service would answer with a usable path, so an empty result proves that it was not
    // asked. The given name is kept even though there is no file.
    serve(map({{"path", "/tmp/x.jpg"}, {"temporary", true}}));
    const PreparedUploadImage prepared
        = runTask(AppImageUploadPipeline::preparePath(QStringLiteral("n.png"), QStringLiteral("  "), AppImageSourceType::gallery));
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(prepared.path.isEmpty());
    EXPECT_EQ(prepared.filename, QStringLiteral("n.png"));
    EXPECT_FALSE(prepared.temporary);
}

} // namespace
