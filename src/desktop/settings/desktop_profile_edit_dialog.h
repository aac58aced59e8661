// The signed-in user's profile: nickname and bound mobile number, saved together on "保存修改" (a new number
// needs the SMS code sent to the old one), and the avatar, uploaded and stored as soon as it is picked and
// cropped. The dialog works on a copy of the stored user record and keeps the session snapshot up to date after
// every change. Request bodies carry the session token and are never logged.
#pragma once

#include "core/network/image_upload_client.h"
#include "core/images/upload_image_pipeline.h"

#include <QString>
#include <boost/json.hpp>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QWidget;

// The avatar road after the source question: picking, cropping and uploading. Unset hooks use the desktop file
// picker, the square crop page and the image upload client.
struct DesktopProfileAvatarRoad {
    // The picked file's path from the camera or the album; nullopt when the user cancels.
    std::function<QCoro::Task<std::optional<QString>>(QWidget *context, AppImagePickerSource source)> pickImage;
    // A square crop of `path` (its long side at most 320) or nullopt when cancelled.
    std::function<QCoro::Task<std::optional<QString>>(QWidget *context, QString path)> cropImage;
    std::function<QCoro::Task<AppImageUploadResult>(PreparedUploadImage image, boost::json::object fields)> upload;
};

struct DesktopProfileEditOptions {
    DesktopProfileAvatarRoad avatarRoad;
    int countdownTickMs = 1000; // the SMS lock's tick; tests shorten it
    int closeDelayMs = 350;     // from "保存成功" to closing
};

// True after a successful save, false when closed with the close button or "取消", null when dismissed by a
// press outside. An avatar change alone never gives true.
QCoro::Task<std::optional<bool>> showDesktopProfileEditDialog(QWidget *parent, DesktopProfileEditOptions options = {});
