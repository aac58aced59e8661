// Labels show plain text unless their code asks for rich text. Qt's default (Qt::AutoText) guesses markup from
// the text itself, so a remark, a product title or a customer name from the backend that happens to look like
// HTML ("<b>x</b><img src=a>") would be drawn as markup, and could make the label fetch a picture. Installed once
// per process, the rule turns every label still on Qt::AutoText into Qt::PlainText when it is first polished
// (just before it is first shown), so a text set later stays plain too. A label that draws
// markup the client builds itself from escaped parts says so with setTextFormat(Qt::RichText) (as `Text` spans
// do), and the rule leaves it alone.
#pragma once

namespace PlainTextLabels {
// Installs the rule on the running application; a second call does nothing.
void install();
bool isInstalled();
} // namespace PlainTextLabels
