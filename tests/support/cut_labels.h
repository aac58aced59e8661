// The texts of a screen that are cut: a label grows, wraps, or elides with its whole text as its tooltip, and
// this finds every shown text that does none of these. It reads what Qt shows: each visible label's text against
// the part of it its parents leave on screen (a label wider than its parent is cut by the parent), wrapped labels
// by their height for that width, the placeholders of empty fields, and every text a widget paints itself (a
// button's, a tab's, a chip's, a pill's): its ink against the part of the widget on screen and against the clip
// it was drawn under (a text drawn into a rectangle too small for it loses its first letter or its bottom), and a
// painted text ending in "…" without the whole text as the widget's tooltip (or, in a list or grid, the item's).
// What a scroll area's viewport paints scrolls, so only its clip can cut it; a widget its parents fold away shows
// nothing; the previews of printed pictures keep to their own rule (tests/support/fitted_text_checks).
#pragma once

#include "support/shown_texts.h"

#include <QStringList>

class QWidget;

// One line per cut text under `root` (none when all fit): the widget's name, its text and the room it has.
// Windows of their own inside `root` (dialogs, menus) are left to their own call.
QStringList cutLabels(QWidget *root);
// The same, with what shownTexts(root) read of it already.
QStringList cutLabels(QWidget *root, const QList<ShownText> &shown);
