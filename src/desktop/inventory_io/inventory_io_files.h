// How the inventory pages hand a file to the user: the bytes are written to the temporary folder first, then the
// save dialog offers to keep them where the user likes; a cancelled (or failed) save hands the temporary file to
// the share road instead (clipboard and file manager on the desktop).
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class QWidget;
class ShareDesktopServices;

struct SaveOrShareRequest {
    QByteArray bytes;
    QString fileName;        // as the reply named it; made safe before it is used
    QString fallbackName;    // used when nothing of `fileName` is left
    QString mime;
    QStringList extensions;  // the save dialog's filters
    bool forceShare = false; // skip the save dialog
};

// The path the file was saved to, or nullopt when it went to the share road. Fails when the temporary file
// cannot be written or the share road fails.
QCoro::Task<std::optional<QString>> saveOrShareBytes(QWidget *context, SaveOrShareRequest request,
                                                     std::shared_ptr<ShareDesktopServices> desktop);

namespace inventory_io {
// The save dialog's filters of the export preview: the name's own extension among xlsx, png and csv, else xlsx
// and png.
QStringList previewSaveExtensionsFor(const QString &fileName);
} // namespace inventory_io
