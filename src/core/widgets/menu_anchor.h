// Where a popup menu opened from a button goes: under the button's starting corner, its bottom-left, or its
// bottom-right when the button is mirrored (a mirrored menu opens to the left of its point, so both sides line
// up with the button's).
#pragma once

#include <QPoint>

class QWidget;

QPoint menuPointUnder(const QWidget *anchor);
