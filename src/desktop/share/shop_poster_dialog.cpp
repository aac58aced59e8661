#include "desktop/share/shop_poster_dialog.h"

#include "desktop/placeholder_dialog.h"

namespace shop_poster_dialog {

boost::json::object &lastArguments()
{
    static boost::json::object arguments;
    return arguments;
}

} // namespace shop_poster_dialog

const boost::json::object &lastShopPosterArguments()
{
    return shop_poster_dialog::lastArguments();
}

QCoro::Task<void> showShopPosterDialog(QWidget *parent, boost::json::object arguments)
{
    // A copy: the caller may change its map while the dialog is open.
    shop_poster_dialog::lastArguments() = arguments;
    co_await showPlaceholderDialog(parent, QStringLiteral("小店海报"));
}
