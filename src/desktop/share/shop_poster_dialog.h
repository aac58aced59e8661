// The shop poster dialog ("小店海报"): the shop's poster for customers or peers, saved or shared from there.
// The arguments are the poster's map (`user_id`, `shop_name`, `share_type`, `share_token` when not empty,
// `owner_name`, `phone`, `address`, `storefront`, `store_info`, or their camel-case forms); completes when the
// dialog closes. Until the poster page is built, the placeholder dialog with its title, which keeps the
// arguments it was opened with for tests (lastShopPosterArguments).
#pragma once

#include <boost/json.hpp>
#include <qcoro/qcorotask.h>

class QWidget;

QCoro::Task<void> showShopPosterDialog(QWidget *parent, boost::json::object arguments);

// The arguments of the latest opening (empty before any).
const boost::json::object &lastShopPosterArguments();
