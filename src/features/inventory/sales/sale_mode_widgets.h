// Small building blocks shared by the sale modes of the inventory operation page (sale detail, add-sale, sale
// success): a white titled card, a label/value row, and a flat button that hosts other widgets and answers taps.
#pragma once

#include <QColor>
#include <QString>

#include <functional>

class QVBoxLayout;
class QWidget;
class Text;

namespace sale_mode_widgets {

// A rounded white card named `name`; `rows` receives its content (below the title when one is given).
QWidget *titledCard(QWidget *parent, const QString &name, const QString &title, QVBoxLayout **rows);
// A label column `labelWidth` wide and the value beside it; `valueStyle` adds to the value's style sheet.
QWidget *labelValueRow(QWidget *parent, const QString &label, const QString &value, int labelWidth,
                       const QString &valueStyle = {}, bool topRule = false);
// A flat, borderless button that lays `content` out inside and calls `onTap` when clicked.
QWidget *tapArea(QWidget *parent, QWidget *content, const std::function<void()> &onTap, const QString &name = {});
// Copies `text` to the clipboard.
void copyToClipboard(const QString &text);

} // namespace sale_mode_widgets
