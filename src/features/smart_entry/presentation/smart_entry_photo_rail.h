// The photo rail of smart stock-in: title, the three-column photo grid (or the empty drop zone), the count and the
// work indicator. Photos are dragged sideways to reorder them; the first one is the main picture.
#pragma once

#include <QFrame>
#include <QHash>
#include <QPointer>

#include <functional>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class SmartEntryController;
class SmartEntryPhotoGrid;

struct SmartEntryPhotoRailHooks {
    std::function<void()> pick;
    std::function<void(int index)> preview;
    std::function<void()> recognizeAll; // unset: no "重新识别"
    std::function<void()> showText;     // "查看文字", once there is recognised text
};

class SmartEntryPhotoRail : public QFrame
{
public:
    SmartEntryPhotoRail(SmartEntryController *state, SmartEntryPhotoRailHooks hooks, QWidget *parent = nullptr);

    void refresh();

private:
    SmartEntryController *m_state;
    SmartEntryPhotoRailHooks m_hooks;
    QStackedWidget *m_stack;
    QScrollArea *m_scroll;
    SmartEntryPhotoGrid *m_grid;
    QLabel *m_count;
    QWidget *m_workRow;
    QLabel *m_work;
    QPushButton *m_recognize;
    QPushButton *m_showText;
};
