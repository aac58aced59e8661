// The shop poster dialog lives with the shop area; this header keeps the desktop's include path for its callers.
#pragma once

#include "features/shop/presentation/shop_poster_dialog.h"
