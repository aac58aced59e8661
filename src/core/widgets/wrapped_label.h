// A label for a short name in a narrow place (a category tile, a caption beside a value): its text on at most
// `maxLines` lines of the label's width, broken between words (inside a word only when it alone is too long), and
// only when even that does not hold it, cut with "…" on the last line, the whole text then its tooltip. The label
// keeps the height of all its lines, so a row of them stays aligned.
#pragma once

#include <QLabel>

class WrappedLabel : public QLabel
{
    Q_OBJECT
public:
    WrappedLabel(const QString &text, int maxLines, QWidget *parent = nullptr);

    // The whole text (QLabel::text() is what shows, broken into lines).
    void setFullText(const QString &text);
    QString fullText() const { return m_full; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void relayout();

    QString m_full;
    int m_maxLines;
};
