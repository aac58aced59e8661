// The sales receipt print dialog lives in desktop_receipt_print_dialog.h; this name is kept for its callers.
#pragma once

#include "desktop/printing/desktop_receipt_print_dialog.h"
