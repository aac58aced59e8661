// Where a screen states why it needs the camera or the photo library before asking for it. This client asks
// for nothing extra: both answer true at once and show nothing.
#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

class QWidget;

enum class SensitivePermissionKind { camera, photos };
enum class ImageSourceKind { camera, gallery };

QCoro::Task<bool> confirmSensitivePermissionPurpose(QWidget *context, QString purpose, SensitivePermissionKind kind);
// The camera purpose with the camera kind for the camera, the gallery purpose with the photos kind otherwise.
QCoro::Task<bool> confirmImageSourcePermissionPurpose(QWidget *context, QString cameraPurpose, QString galleryPurpose,
                                                      ImageSourceKind source);
