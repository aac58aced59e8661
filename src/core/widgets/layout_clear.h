// Emptying a layout that a screen fills anew on every change (lists, summaries, picker columns).
#pragma once

class QLayout;

// Takes every item out of `layout`: widgets are deleted later (a slot of theirs may be running), spacers and
// stretches at once, and nested layouts are emptied the same way before they go.
void clearLayout(QLayout *layout);
