// The shop poster dialog ("小店海报"): the poster page in its dialog form over the parent's window. The
// arguments are the poster's map (`user_id`, `shop_name`, `share_type`, `share_token` when not empty,
// `owner_name`, `phone`, `address`, `storefront`, `store_info`, or their camel-case forms), copied; completes
// when the dialog closes. A press outside the card closes it.
#pragma once

#include <boost/json.hpp>
#include <qcoro/qcorotask.h>

class QWidget;

QCoro::Task<void> showShopPosterDialog(QWidget *parent, boost::json::object arguments);

// The arguments of the latest opening (empty before any), for the callers' tests.
const boost::json::object &lastShopPosterArguments();
