// Every text a window shows, as the user reads it, each with the widget that shows it:
//
//   - what each widget paints itself, recorded from its own paint event into a paint device that keeps the
//     text of every text item drawn (so a chip, a pill, a chart label or a rail entry the client draws by hand
//     counts as much as a label); items drawn side by side on one line are joined into one text;
//   - the text of every label (whole, however it wraps) and of every text box;
//   - what shows on demand: tool tips, the hint of a field that holds text, the items of a closed combo box,
//     the window title;
//   - the headings, the cells of the rows in view and the row actions of every desktop data table, read from
//     its model in the language it draws them in (the table paints its chips from cached pictures and its
//     plain lines as glyph runs, neither of which carries characters).
//
// Each text says whether it is the shop's own by where it stands (`shop`), or the shop's laid out with the
// client's words (`mixed`).
//
// Texts drawn into a picture first and shown as that picture (a QLabel's pixmap, a printed receipt's image)
// are not read: they have no characters left.
#pragma once

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>

struct ShownText {
    enum class Source { painted, label, textBox, toolTip, placeholder, item, windowTitle, tableHeading, tableCell, tableAction };

    QString text;
    Source source = Source::painted;
    QPointer<QWidget> widget;
    // The shop's own text by where it stands: a widget marked as showing it (markShopText, Text::setShopText) or
    // a cell the table draws as it stands (DesktopDataTable::ShopTextRole).
    bool shop = false;
    // The shop's texts laid out with the client's own words: what a marked widget paints itself, its items, hint
    // and tool tip (a card, a list row, a chip, a combo box of suppliers, a printout's preview), a label built of
    // runs some of which are the shop's (TextSpan::shop), a label's composed sentence that names the shop's words
    // (a record's name in a question; those words are its only excused Chinese). Its Chinese is read run by run,
    // as a table cell's is.
    bool mixed = false;
    // A painted text only: where its ink lies in the widget, and the painter's clip it was drawn under (null when
    // none): a text drawn into a rectangle too small for it is clipped to that rectangle.
    QRectF ink;
    QRectF clip;
    // A mixed text of a widget that named the shop's texts it paints (markPaintedShopTexts): those texts, the only
    // ones its Chinese may come from.
    std::optional<QStringList> paintedShopTexts;
};

// The texts of `window` and of every shown widget inside it (windows of their own, such as dialogs, are left
// to their own call).
QList<ShownText> shownTexts(QWidget *window);

// Where `widget` itself draws its texts (its children left out): the ink of each text item, in its coordinates.
QList<QRectF> paintedTextInk(QWidget *widget);

// "painted", "label", ... for a report.
QString sourceName(ShownText::Source source);
// The widget's class and object name, with its nearest named ancestors: "DesktopProductDetailDialog >
// QWidget#detailPrices > QLabel#desktopPricePill".
QString describeWidget(const QWidget *widget);
