// The sale drawer of the new-phone stock list: a panel that slides up over a dimming mask to sell one unit, paid
// in cash, with its price, an extra cost and its note, the customer and a remark, and a profit preview for users
// who may see cost. The drawer lives above the list for the page's life, so typing does not rebuild it.
//
// The keyboard rules (how high the panel may be, which taps dismiss an on-screen keyboard, how far the screen
// lifts) are pure functions. The desktop has no on-screen keyboard: its inset is 0, so the lift stays 0 and
// taps never dismiss anything.
#pragma once

#include "core/utils/json_value.h"
#include "core/widgets/customer_pick.h"

#include <QList>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QString>

#include <optional>

class InventoryOperationPage;

namespace NewPhoneDrawerRules {
// The panel's height limit: 80 % of the screen, within 320..560 px.
int maxDrawerHeight(int screenHeight);
// The point lies on a field's box grown by 8 px on every side (left and top inclusive).
bool insideAnyField(const QPointF &point, const QList<QRectF> &fieldRects);
// The fallback share of the keyboard's height the screen lifts for a field without a laid-out box.
double liftRatio(const QString &fieldKey);
// A pointer-up ends a tap or a drag: whether the keyboard is dismissed.
bool blankPointerUpDismisses(const std::optional<QPointF> &down, bool moved, const QPointF &up, bool keyboardOpen,
                             bool onField, bool alreadyDismissed);
// The first move more than 14 px from where the pointer went down dismisses an open keyboard.
bool pointerMoveDismisses(const std::optional<QPointF> &down, bool moved, const QPointF &at, bool keyboardOpen);
// The lift while the drawer is open and a keyboard `inset` high is up; 0 otherwise.
double keyboardLift(bool open, double inset, bool dismissed, std::optional<QRectF> fieldRect, const QString &fieldKey,
                    double currentLift, double screenHeight);
// "+￥400" (green) for a profit of 0 or more, "￥-500" (red) below.
QString profitText(double profit);
// Android's own slide timings never apply on the desktop.
constexpr bool isAndroid() { return false; }
} // namespace NewPhoneDrawerRules

namespace NewPhoneSaleDrawer {
// The customer picker of the "渠道" row; bound by the desktop registration.
void setPickCustomer(PickCustomer pick);
// Opens the drawer for a unit: its price, no extra cost, no remark, the walk-in customer.
void open(InventoryOperationPage &page, const json::object &unit);
// Closes it and clears what was typed.
void close(InventoryOperationPage &page);
// Brings the drawer (created on first use) in line with the page's state; the list calls it on each build.
void sync(InventoryOperationPage &page);
// Records the sale of the drawer's unit.
QCoro::Task<void> submit(QPointer<InventoryOperationPage> page);
QCoro::Task<void> pickCustomer(QPointer<InventoryOperationPage> page);
} // namespace NewPhoneSaleDrawer
