// The detail dialog of a shop product or a wall item: the pictures on the left (the one on show fitted whole,
// a strip of thumbnails under it when there are several; a press opens the full preview), and on the right the
// optional shop row, the name, the attributes, the price blocks, the fact lines, the lines of a group and the
// buttons. Each button closes the dialog, then runs its action. Completes when the dialog closes.
#pragma once

#include <QColor>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

#include <functional>

class QWidget;

struct PeerDetailPrice {
    QColor color;
    QString label; // Chinese, translated when shown
    QString value; // no block when empty
};

struct PeerDetailButton {
    QString label; // Chinese
    bool primary = false;
    std::function<void()> action;
};

struct PeerDetailSpec {
    QString title;
    QStringList images;
    // The wall's shop row: shown when `shopName` or `onShop` is set; a press closes the dialog and runs `onShop`.
    QString shopName;
    QString shopLine;
    std::function<void()> onShop;
    QString name;
    QStringList specs;
    bool specsAsChips = false; // chips (the wall) or one line joined with " · " (the shop)
    QList<PeerDetailPrice> prices;
    QList<QPair<QString, QString>> facts;      // label (Chinese) and value; no line for an empty value
    QList<QPair<QString, QString>> groupLines; // attributes and retail of each product of a group
    QList<PeerDetailButton> buttons;
};

QCoro::Task<void> showPeerDetailDialog(QWidget *parent, PeerDetailSpec spec);
