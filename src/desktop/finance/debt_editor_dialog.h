// The debt editor ("添加欠款记录" / "编辑欠款记录"): who owes, how much, why, a note and up to six proof photos,
// uploaded one by one as soon as they are picked. Not closed from outside while photos upload or the save runs.
#pragma once

#include "core/images/upload_image_pipeline.h"
#include "core/utils/json_value.h"

#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

struct DebtEditorSetup {
    std::optional<json::object> initial; // the debt to edit; none (or one without an id) adds
    // Up to `limit` gallery images; unset: the file chooser.
    std::function<QCoro::Task<QList<AppPickedImage>>(QWidget *parent, int limit)> pickImages;
};

// True after a save; none when the editor was closed without one.
QCoro::Task<std::optional<bool>> showDebtEditorDialog(QWidget *parent, DebtEditorSetup setup);

// Prepares and uploads one picked photo; its https address. Fails with AppImageUploadException when the image
// store refuses it or names no address.
QCoro::Task<QString> uploadDebtPhoto(AppPickedImage image);
// What the user is told after a pick ("" when nothing was picked); `tr` puts the Chinese patterns into the
// user's language.
QString debtUploadMessage(int added, int failed, const std::function<QString(const QString &)> &tr = {});
