// What the product dialogs share: tolerant readers of a record, the loader of the units behind a grouped new
// phone, and the screen elements (info card, key-value grid, price pill, picture gallery).
#pragma once

#include "core/network/api_read_owner.h"
#include "core/utils/json_value.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QLabel;

namespace ProductDialogKit {

QString first(const json::object &record, std::initializer_list<std::string_view> keys);
double num(const json::value *value);
QString productId(const json::object &record);
QString title(const json::object &record);
QString specLine(const json::object &record);
// The record's model category, its name and its parent (main) category, each read through its alias keys (the
// `id` or `name` inside a nested category map counts only when that value is a map).
QString categoryId(const json::object &record);
QString categoryName(const json::object &record);
QString parentCategoryId(const json::object &record);
// Display addresses of the record's pictures, each once, in first-seen order.
QStringList images(const json::object &record);
// "¥12", "¥12.50", "¥0" for a present zero, "--" for nothing.
QString money(const json::value *value);
// The text itself when it holds a non-blank character, else "--".
QString ifEmpty(const QString &text);

// The unit's brand and model agree with the wanted ones (either containing the other; a blank side accepts).
bool matchesBrandModel(const json::object &unit, const QString &brand, const QString &model);

// A record overlaid with another one, key by key (the overlay wins).
json::object overlay(json::object base, const json::object &top);

// The store's new-phone stock rows of one model, as the inventory list gives them: by category when its id is
// known, else by brand and model; cached 8 s and never shared with a request in flight. Request failures raise.
// `owner`: the page or dialog the rows are for (no retry once it is gone).
QCoro::Task<json::array> fetchNewPhoneUnitRows(QString storeId, QString categoryId, QString brand, QString model,
                                               ApiReadOwner owner);

} // namespace ProductDialogKit

// The in-stock units of the model a seed row stands for; the seed's own children when none can be loaded.
// Never fails. `owner`: what the units are for; once it is gone nothing more is asked.
QCoro::Task<json::array> fetchDesktopNewPhoneUnits(json::object seed, ApiReadOwner owner);

// A row of the key-value grid: label, value, whether the value is emphasised and whether it is the client's own
// word (a way of payment, the walk-in customer) rather than the record's.
struct DesktopKvRow {
    QString label;
    QString value;
    bool emphasised = false;
    bool own = false;
};

// A grid of labelled values (shown as plain text), two columns while it is at least 420 px wide and one below,
// following every resize; rows with a blank or "--" value are left out. A value is the record's (the shop's) and
// is shown as it stands, never translated; a row marked `own` holds the client's Chinese word, shown in the
// user's language and again after a switch.
QWidget *desktopKvGrid(const QList<DesktopKvRow> &rows, QWidget *parent);
// A titled card around a child.
QWidget *desktopInfoCard(const QString &title, QWidget *child, QWidget *parent);
// A pill "label value"; null for a blank, "--" or "¥" value.
QWidget *desktopPricePill(const QString &label, const QString &value, const QColor &text, const QColor &fill, QWidget *parent);
// The 168 px picture gallery: every picture in a square with its arrows, counter and dots, a strip of all the
// pictures with a mark on the current one, and the full-screen preview on a click.
QWidget *desktopDetailGallery(const QStringList &images, QWidget *parent);
