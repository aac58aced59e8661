// The check behind the walk over every screen: it must find a text given too little room, and leave alone a
// text that grows, wraps, or elides with its whole text as a tooltip.
#include "core/widgets/wrapped_label.h"
#include "support/cut_labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {
namespace cut_labels_check_test {

// Gives the widget back so that a builder stays one expression. The width becomes both minimum and
// maximum, so the later adjustSize cannot widen it.
QWidget *fixedWidth(QWidget *widget, int width)
{
    widget->setFixedWidth(width);
    return widget;
}

} // namespace cut_labels_check_test
} // namespace

using namespace cut_labels_check_test;

TEST(CutLabelsCheck, FindsATextGivenTooLittleRoomAndOnlyThat)
{
    const QString text = QStringLiteral("Warranty Lookup");
    struct Case {
        const char *name;
        std::function<QWidget *(QWidget *)> build; // gives the widget of the text
        bool cut;
    };
    const QList<Case> cases{
        {"a label of a fixed width too small for its text",
         [&](QWidget *w) { return fixedWidth(new QLabel(text, w), 40); }, true},
        {"the same label at its own width", [&](QWidget *w) { return new QLabel(text, w); }, false},
        {"a label cut short by its parent",
         [&](QWidget *w) {
             // The label has its full width here and the 40 pixel box clips it. The label is
             // returned, not the box, because the caller calls adjustSize on what it gets, and
             // that would let the box grow around its label.
             auto *box = new QWidget(w);
             box->setGeometry(0, 0, 40, 30);
             return new QLabel(text, box);
         },
         true},
        {"a label elided without the whole text", [&](QWidget *w) { return new QLabel(QStringLiteral("Warranty L…"), w); }, true},
        {"a label elided with the whole text as its tooltip",
         [&](QWidget *w) {
             auto *label = new QLabel(QStringLiteral("Warranty L…"), w);
             label->setToolTip(text);
             return label;
         }, false},
        {"a label elided with a tooltip that is not its text",
         [&](QWidget *w) {
             // Having a tooltip is not enough: this one does not give the reader the missing
             // words.
             auto *label = new QLabel(QStringLiteral("Warranty L…"), w);
             label->setToolTip(QStringLiteral("Tools"));
             return label;
         }, true},
        {"a narrow label that wraps onto two lines",
         [&](QWidget *w) {
             return fixedWidth(new WrappedLabel(text, 2, w), 70);
         },
         false},
        {"a button of a fixed width too small for its text",
         [&](QWidget *w) { return fixedWidth(new QPushButton(text, w), 40); }, true},
        {"the same button at its own width", [&](QWidget *w) { return new QPushButton(text, w); }, false},
    };
    // Each case gets its own window, so whatever cutLabels finds belongs to that case alone.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(300, 120);
        auto *layout = new QHBoxLayout(&window);
        // The window lays out the holder, but the holder has no layout itself, so the built widget
        // keeps the size adjustSize gave it instead of being stretched.
        auto *holder = new QWidget(&window);
        layout->addWidget(holder);
        c.build(holder)->adjustSize(); // its own size, within what it was fixed to
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QStringList found = cutLabels(&window);
        // Only whether something was found counts; the texts found are printed when the answer is
        // wrong.
        EXPECT_EQ(!found.isEmpty(), c.cut) << found.join(u'\n').toStdString();
    }
}
