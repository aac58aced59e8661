// An on/off switch: a rounded track with a round knob, drawn by the switch itself so that no style sheet a page
// sets on its containers can take its look away. Off is a grey track with the knob at the leading end; on is the
// app's amber track with the knob at the trailing end (the right, or the left in a right-to-left language). It is a
// check box underneath: `clicked(bool)` and `toggled(bool)` work as they do there, Space toggles it, and the whole
// widget is its hit area.
#pragma once

#include <QCheckBox>

class AppSwitch : public QCheckBox
{
    Q_OBJECT
public:
    explicit AppSwitch(QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
};
