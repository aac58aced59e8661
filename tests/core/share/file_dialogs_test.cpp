// The file choosers' seam: the Qt save chooser with its preset name and filters, and a scripted chooser that
// takes the place of the Qt ones for everyone who asks FileDialogs::shared() (the image picker included).
#include "core/share/file_dialogs.h"

#include "core/images/file_dialog_image_picker.h"
#include "core/localization/qt_translations.h"
#include "support/async_test.h"
#include "support/test_shots.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Tests the file choosers in two ways: by driving Qt's own dialog, and by putting a scripted
// chooser in its place. For a real dialog, a zero-delay timer is queued first; it fires while
// runTask waits for the answer, finds the dialog through this function, reads it and closes it.
// The native-dialog attribute, the shared chooser and the Qt translation are process-wide, so each
// test that changes one puts it back or leaves English at its end.
QFileDialog *visibleFileDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// Stands in for a user: it shows nothing, keeps the options of every open request and answers with
// a prepared list.
class ScriptedFileDialogs : public FileDialogs
{
public:
    // Returns the whole answer whatever the options say, so any limit on the number of files has
    // to come from the caller.
    QCoro::Task<QStringList> chooseFilesToOpen(QWidget *, FileOpenOptions options) override
    {
        opened.push_back(options);
        co_return answer;
    }
    QCoro::Task<std::optional<QString>> chooseFileToSave(QWidget *, FileSaveOptions) override
    {
        // No value is how a cancelled save chooser answers.
        co_return std::nullopt;
    }

    QStringList answer;
    std::vector<FileOpenOptions> opened;
};

} // namespace

TEST(FileDialogs, NameFilters)
{
    // Every extension yields a lower-case and an upper-case pattern, and a leading dot is dropped,
    // so ".CSV" becomes "*.csv *.CSV". Without a label the extension itself is used; without
    // extensions there is no filter, even if a label is given.
    EXPECT_EQ(FileDialogs::nameFilter(QStringLiteral("表格"), {QStringLiteral("xlsx"), QStringLiteral(".CSV")}),
              QStringLiteral("表格 (*.xlsx *.XLSX *.csv *.CSV)"));
    EXPECT_EQ(FileDialogs::nameFilter(QString(), {QStringLiteral("png")}), QStringLiteral("png (*.png *.PNG)"));
    EXPECT_EQ(FileDialogs::nameFilter(QStringLiteral("任意"), {}), QString());
}

TEST(FileDialogs, QtSaveChooserPresetsTheNameAndAnswersThePathOrNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The test reads and closes the dialog as a widget inside this process, which needs Qt's own
    // dialog and not the platform's.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    FileSaveOptions options;
    options.title = QStringLiteral("保存文件");
    options.suggestedName = QStringLiteral("库存导出.xlsx");
    options.extensions = {QStringLiteral("xlsx"), QStringLiteral("csv")};
    // The fresh folder holds no file of the suggested name, so accepting does not stop at Qt's
    // question about overwriting.
    options.directory = dir.path();

    QStringList filters;
    QString title;
    // Queued before the chooser is opened, because nothing after runTask runs until the dialog has
    // been answered.
    QTimer::singleShot(0, [&] {
        QFileDialog *dialog = visibleFileDialog();
        ASSERT_NE(dialog, nullptr);
        filters = dialog->nameFilters();
        title = dialog->windowTitle();
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        // QFileDialog makes accept() protected while QDialog has it public. The call is virtual,
        // so the file dialog's own version still runs.
        static_cast<QDialog *>(dialog)->accept();
    });
    const std::optional<QString> chosen = runTask(FileDialogs::shared()->chooseFileToSave(nullptr, options));
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(QFileInfo(*chosen).fileName(), QStringLiteral("库存导出.xlsx"));
    EXPECT_EQ(title, QStringLiteral("保存文件"));
    // One filter per extension, in the given order, with the upper-cased extension as its label.
    EXPECT_EQ(filters, (QStringList{QStringLiteral("XLSX (*.xlsx *.XLSX)"), QStringLiteral("CSV (*.csv *.CSV)")}));

    QTimer::singleShot(0, [] { visibleFileDialog()->reject(); });
    EXPECT_FALSE(runTask(FileDialogs::shared()->chooseFileToSave(nullptr, options)).has_value());
    // The dialog may also be destroyed while the chooser waits, for example along with its parent.
    // That has to end the wait with no answer, just as cancelling does.
    QTimer::singleShot(0, [] { delete visibleFileDialog(); });
    EXPECT_FALSE(runTask(FileDialogs::shared()->chooseFileToSave(nullptr, options)).has_value());
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, false);
}

TEST(FileDialogs, AReplacementServesEveryChooserUntilRestored)
{
    auto scripted = std::make_shared<ScriptedFileDialogs>();
    scripted->answer = {QStringLiteral("/pictures/a.jpg"), QStringLiteral("/pictures/b.png")};
    FileDialogs::setSharedForTesting(scripted);
    FileDialogImagePicker picker;
    // The limit is 1 but the script answers two files, so the picker itself has to cut the list to
    // the first. It still asks for multiple selection.
    const QList<AppPickedFile> picked = runTask(picker.pickMultiImage(1, {}));
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked.first().name, QStringLiteral("a.jpg"));
    ASSERT_EQ(scripted->opened.size(), 1u);
    EXPECT_TRUE(scripted->opened.front().multiple);
    EXPECT_TRUE(scripted->opened.front().extensions.contains(QStringLiteral("heic")));

    // Null brings the Qt choosers back; without this, later tests would go on getting the scripted
    // answers.
    FileDialogs::setSharedForTesting(nullptr);
    EXPECT_EQ(dynamic_cast<ScriptedFileDialogs *>(FileDialogs::shared().get()), nullptr);
}

// The photo chooser over a home without a Pictures folder opens in the home with an empty file-name box (it used
// to read "Pictures"), and Qt's own words in it read in the user's language where Qt has them: Chinese from Qt's
// translations, English as Qt's own; Qt has none in Uyghur, which shows Qt's English (picture kept as
// photo_chooser_zh_<window system>.png).
TEST(FileDialogs, TheChooserOfAMissingFolderStartsAboveItWithQtsWordsInTheLanguage)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, true);
    FileOpenOptions options;
    options.title = QStringLiteral("选择图片");
    options.extensions = FileDialogImagePicker::extensions();
    options.filterLabel = QStringLiteral("图片");
    // This folder is never created, which is the case under test.
    options.directory = QDir(home.path()).filePath(QStringLiteral("Pictures"));
    struct Seen {
        QString fileName;
        QString directory;
        QString lookIn;
        QString cancel;
    };
    // Opens a new chooser, notes what it shows and cancels it. The language in force at the call
    // decides the words, so followQtTranslations has to come first.
    const auto open = [&](const QString &shot) {
        Seen seen;
        QTimer::singleShot(0, [&] {
            QFileDialog *dialog = visibleFileDialog();
            ASSERT_NE(dialog, nullptr);
            dialog->resize(760, 480);
            // fileNameEdit and lookInLabel are object names inside Qt's own dialog, so these
            // lookups depend on how Qt builds it.
            seen.fileName = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
            seen.directory = dialog->directory().absolutePath();
            seen.lookIn = dialog->findChild<QLabel *>(QStringLiteral("lookInLabel"))->text();
            // The accepting button is the default one, so the remaining visible push button is
            // Cancel. It is found without its text, which is what the test wants to learn.
            for (QPushButton *button : dialog->findChildren<QPushButton *>())
                if (button->isVisible() && !button->isDefault())
                    seen.cancel = button->text();
            if (!shot.isEmpty())
                test_shots::keep(dialog, shot + QStringLiteral("_") + QGuiApplication::platformName());
            dialog->reject();
        });
        EXPECT_TRUE(runTask(FileDialogs::shared()->chooseFilesToOpen(nullptr, options)).isEmpty());
        return seen;
    };

    ASSERT_TRUE(followQtTranslations(QStringLiteral("zh"))) << "Qt's Chinese translation (qt6-translations-l10n)";
    const Seen chinese = open(QStringLiteral("photo_chooser_zh"));
    EXPECT_EQ(chinese.fileName, QString());
    EXPECT_EQ(chinese.directory, QDir(home.path()).absolutePath());
    EXPECT_EQ(chinese.cancel, QStringLiteral("取消"));
    EXPECT_NE(chinese.lookIn, QStringLiteral("Look in:"));

    // False means Qt has no such translation. The English label that follows shows that the
    // Chinese one was taken out and did not linger.
    EXPECT_FALSE(followQtTranslations(QStringLiteral("ug")));
    const Seen uyghur = open(QString());
    EXPECT_EQ(uyghur.lookIn, QStringLiteral("Look in:"));
    EXPECT_TRUE(followQtTranslations(QStringLiteral("en")));
    const Seen english = open(QString());
    EXPECT_EQ(english.lookIn, QStringLiteral("Look in:"));
    EXPECT_EQ(english.cancel, QStringLiteral("Cancel"));
    EXPECT_EQ(english.fileName, QString());
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs, false);
}
