// The system's file choosers (open and save) behind one seam. Screens ask FileDialogs::shared(); the
// application's is the Qt file dialog, opened without blocking (open() and an awaited finish), and tests put
// a scripted one in its place. A chooser that is closed, cancelled or destroyed while open answers nothing.
//
//   FileSaveOptions options;
//   options.title = QStringLiteral("保存文件");
//   options.suggestedName = name;
//   options.extensions = {QStringLiteral("xlsx")};
//   const std::optional<QString> path = co_await FileDialogs::shared()->chooseFileToSave(this, options);
#pragma once

#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QWidget;

struct FileOpenOptions {
    QString title;
    QStringList extensions; // without dots ("xlsx", "png"); empty: every file
    QString filterLabel;    // the filter's caption ("图片"); empty: the extensions alone
    QString directory;      // where the chooser starts; empty: the system's choice
    bool multiple = false;
};

struct FileSaveOptions {
    QString title;
    QString suggestedName;  // preset in the chooser; may carry its extension
    QStringList extensions; // offered filters, without dots; empty: every file
    QString directory;      // where the chooser starts; empty: the system's choice
};

class FileDialogs
{
public:
    virtual ~FileDialogs() = default;

    // The chosen existing files (at most one unless `multiple`); empty when nothing was chosen.
    virtual QCoro::Task<QStringList> chooseFilesToOpen(QWidget *parent, FileOpenOptions options) = 0;
    // The path to save to; nullopt when nothing was chosen. The chooser adds no extension of its own.
    virtual QCoro::Task<std::optional<QString>> chooseFileToSave(QWidget *parent, FileSaveOptions options) = 0;

    // The process's choosers: the Qt ones unless a test replaced them.
    static std::shared_ptr<FileDialogs> shared();
    // Null restores the Qt choosers.
    static void setSharedForTesting(std::shared_ptr<FileDialogs> dialogs);

    // "图片 (*.png *.PNG)": the Qt filter text of a caption and extensions; "" for no extensions.
    static QString nameFilter(const QString &label, const QStringList &extensions);
};

class QtFileDialogs : public FileDialogs
{
public:
    QCoro::Task<QStringList> chooseFilesToOpen(QWidget *parent, FileOpenOptions options) override;
    QCoro::Task<std::optional<QString>> chooseFileToSave(QWidget *parent, FileSaveOptions options) override;
};
