// The labels of a screen whose text is cut: a label grows, wraps, or elides with its whole text as its tooltip,
// and this finds every one that does none of these. It reads what Qt shows: each visible label's text against the
// part of it its parents leave on screen (a label wider than its parent is cut by the parent), wrapped labels by
// their height for that width, and the placeholders of empty fields.
#pragma once

#include <QStringList>

class QWidget;

// One line per cut text under `root` ("" when none): the widget's name, its text and the room it has.
QStringList cutLabels(const QWidget *root);
