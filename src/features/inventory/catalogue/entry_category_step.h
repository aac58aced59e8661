// Step 1 of a stock-in: the category step. A search field over two panes: the brands (or accessory main
// categories) on the left, the active brand's series and model categories with their stock on the right. A tap on
// a model chooses it and moves on to step 2; typing filters both panes after 220 ms of quiet and rebuilds only
// them.
#pragma once

#include <QPointer>
#include <QWidget>

class InventoryOperationPage;
class QLineEdit;
class QVBoxLayout;

class EntryCategoryStep : public QWidget
{
    Q_OBJECT
public:
    explicit EntryCategoryStep(InventoryOperationPage &page, QWidget *parent = nullptr);

    // Rebuilds the two panes from the state (the displayed groups for the current keyword).
    void refreshPanes();

private:
    QWidget *buildBrandPane();
    QWidget *buildModelPane();
    void applyKeyword(const QString &text);

    QPointer<InventoryOperationPage> m_page;
    QLineEdit *m_search = nullptr;
    QWidget *m_panes = nullptr;
};
