// The bottom row of a specification editor: "添加规格" at the start, "删除规格"/"完成" at the end.
#pragma once

#include <QWidget>

class QPushButton;

class SpecActionRow : public QWidget
{
    Q_OBJECT
public:
    explicit SpecActionRow(bool deleteMode = false, QWidget *parent = nullptr);

    bool deleteMode() const { return m_deleteMode; }
    void setDeleteMode(bool deleteMode);

Q_SIGNALS:
    void addRequested();           // onAdd
    void toggleDeleteRequested();  // onToggleDelete

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPushButton *m_add;
    QPushButton *m_delete;
    bool m_deleteMode = false;
};
