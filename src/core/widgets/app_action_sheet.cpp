/*
 * Answers the gallery without suspending; the empty optional is never returned.
 */
#include "core/widgets/app_action_sheet.h"

QCoro::Task<std::optional<AppImagePickerSource>> showAppImageSourceSheet()
{
    co_return AppImagePickerSource::gallery;
}
