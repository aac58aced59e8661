// Action sheets. The image source chooser shows nothing on the desktop: it answers the gallery at once, so
// callers go straight to the file dialog; it keeps its asynchronous form so that a visible chooser can be put
// behind it.
#pragma once

#include "core/images/upload_image_pipeline.h"

#include <qcoro/qcorotask.h>

#include <optional>

QCoro::Task<std::optional<AppImagePickerSource>> showAppImageSourceSheet();
