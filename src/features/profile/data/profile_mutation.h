// What every write of the signed-in user's own profile shares, on the desktop dialog and on the profile page:
// the identity part of the request body (read at the moment of the write), storing a patch of the user record
// (and of the staff record for a staff account), and the avatar upload with its local preview copy. No UI here.
#pragma once

#include "core/images/upload_image_pipeline.h"
#include "core/network/image_upload_client.h"

#include <QString>
#include <boost/json.hpp>
#include <qcoro/qcorotask.h>

#include <functional>

namespace ProfileMutation {

// `token`, `store_id`, `user_type`, `user_id` and, for a staff account, `boss_user_id` and `staff_id`, from the
// stored user record (`fallbackUser` when none is stored), the login snapshot and the staff record.
boost::json::object mutationContext(const boost::json::object &fallbackUser);
// `base` with every entry of `patch` written over it.
boost::json::object merged(boost::json::object base, const boost::json::object &patch);
// Stores the patch in the user record, and for a staff account in the staff record too.
QCoro::Task<void> storePatch(boost::json::object patch);
// The avatar keys of `user` as they stand, to put back when an attempt fails.
boost::json::object avatarSnapshot(const boost::json::object &user);
// A server copy of the user record over the screen's own (`local`) after a reload. An avatar still uploading
// is not replaced by an older server value: a pending preview whose file exists keeps its picture, path and
// version. Otherwise the server's avatar wins (the local one when it sends none), with the server's version, or
// the local version when the server sent no avatar address or the same one; the preview keys end cleared.
boost::json::object mergeServerRecord(const boost::json::object &local, const boost::json::object &server);
// An avatar address as shown: "http://" made https, a server path ("/...") placed under the admin address.
QString avatarAddress(const QString &raw);

} // namespace ProfileMutation

// Uploads a prepared picture with the business fields; by default AppImageUploadClient::upload.
using ProfileAvatarUploader =
    std::function<QCoro::Task<AppImageUploadResult>(PreparedUploadImage image, boost::json::object fields)>;

struct ProfileAvatarAttempt {
    QString file;                                     // the cropped picture
    AppImageSourceType sourceType = AppImageSourceType::gallery;
    QString userId;
    QString storeId;
    boost::json::object current;                      // the shown record when the attempt starts
    ProfileAvatarUploader upload;
    // Each patch the screen's own copy of the record takes: the picked file, the stored preview, the final
    // address, or the snapshot after a failure. Called only while the screen wants it (the screen checks).
    std::function<void(const boost::json::object &patch)> shown;
};

// The avatar road after picking and cropping: a preview copy in the avatar cache stored as pending, the
// upload, the final address stored and sent to /api/update-avatar.php, the previous preview deleted. Answers the
// new address. On any failure the attempt's own preview copy is deleted, the snapshot is stored again (and
// shown), and the failure is passed on; an upload the server refuses fails with AppImageUploadException.
QCoro::Task<QString> uploadProfileAvatar(ProfileAvatarAttempt attempt);
