// The product detail dialog ("商品详细"): the row at once, completed from the inventory-detail and
// product-detail endpoints (the product-detail value wins a key both send), with the pictures, prices and a
// grid of basic facts, and the delete, print, promote, edit and sell buttons the caller's rights allow.
#pragma once

#include "desktop/inventory/desktop_product_dialog_args.h"

class QDialog;

QCoro::Task<void> showDesktopProductDetailDialog(QWidget *parent, DesktopProductDetailArgs args);
// The merge of the two detail replies over the row, for the dialog and its tests.
json::object mergeProductDetail(const json::object &row, const json::object &inventoryDetail, const json::object &productDetail);
