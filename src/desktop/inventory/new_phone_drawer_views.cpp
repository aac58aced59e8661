// The new-phone sale drawer picks its customer with the desktop's customer picker.
#include "desktop/finance/desktop_customer_picker.h"
#include "features/inventory/new_phone/new_phone_sale_drawer.h"

void registerNewPhoneDrawerViews()
{
    NewPhoneSaleDrawer::setPickCustomer(&showDesktopCustomerPickerDialog);
}
