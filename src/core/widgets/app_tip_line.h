// One line of a tip list: a small bullet and, beside it, the line's text, which wraps under itself. The row
// follows the layout direction: in a right-to-left language the bullet stands on the right and the text is a
// right-to-left paragraph starting at it, also when it opens with a Latin word or a number.
#pragma once

#include <QWidget>

class QLabel;
class Text;

class AppTipLine : public QWidget
{
    Q_OBJECT
public:
    // `text` goes through the client's text element: a Chinese source is translated, a translated text shows as
    // it is. Both parts start in `color`, 12 px; restyle them through bullet() and label().
    explicit AppTipLine(const QString &text, const QString &color, QWidget *parent = nullptr);

    void setText(const QString &text);
    QLabel *bullet() const { return m_bullet; }
    Text *label() const { return m_label; }

private:
    QLabel *m_bullet;
    Text *m_label;
};
