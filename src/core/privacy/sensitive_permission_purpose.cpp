/*
 * Answers true without looking at purpose or kind; the image source variant maps its source to a
 * purpose and a kind and awaits the general function, so a prompt added there would cover both.
 */
#include "core/privacy/sensitive_permission_purpose.h"

QCoro::Task<bool> confirmSensitivePermissionPurpose(QWidget *, QString, SensitivePermissionKind)
{
    co_return true;
}

QCoro::Task<bool> confirmImageSourcePermissionPurpose(QWidget *context, QString cameraPurpose, QString galleryPurpose,
                                                      ImageSourceKind source)
{
    const bool camera = source == ImageSourceKind::camera;
    co_return co_await confirmSensitivePermissionPurpose(context, camera ? cameraPurpose : galleryPurpose,
                                                         camera ? SensitivePermissionKind::camera
                                                                : SensitivePermissionKind::photos);
}
