#include "core/widgets/layout_clear.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

// Everything a screen put in the layout goes: its widgets, its stretches, and the widgets of a row nested in it
// (left behind they would stay on screen as orphans of the parent).
TEST(LayoutClear, TakesWidgetsStretchesAndNestedRowsOut)
{
    QWidget host;
    auto *column = new QVBoxLayout(&host);
    QPointer<QLabel> top = new QLabel(QStringLiteral("top"));
    column->addWidget(top);
    column->addStretch(1);
    auto *row = new QHBoxLayout;
    QPointer<QLabel> inRow = new QLabel(QStringLiteral("in row"));
    row->addWidget(inRow);
    column->addLayout(row);

    clearLayout(column);
    EXPECT_EQ(column->count(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(top.isNull());
    EXPECT_TRUE(inRow.isNull());

    // The layout is usable again, and clearing an empty one does nothing.
    column->addWidget(new QLabel(QStringLiteral("again")));
    EXPECT_EQ(column->count(), 1);
    clearLayout(column);
    clearLayout(column);
    EXPECT_EQ(column->count(), 0);
}
