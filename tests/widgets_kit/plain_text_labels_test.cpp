// Labels draw backend text as it is: Qt's guess of markup is off for every label the client does not mark as
// rich text itself.
#include "core/widgets/plain_text_labels.h"

#include <QLabel>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {
namespace plain_text_labels_test {

// Whether the label would lay its text out as markup.
bool drawsMarkup(const QLabel &label)
{
    return label.textFormat() == Qt::RichText
           || (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
}

} // namespace plain_text_labels_test
} // namespace

TEST(PlainTextLabels, OnlyLabelsMarkedRichDrawMarkup)
{
    ASSERT_TRUE(PlainTextLabels::isInstalled()); // as in the client, from the start of the process
    const QString remark = QStringLiteral("<b>x</b><img src=a>");
    struct Case {
        const char *name;
        bool textBeforeShow;
        bool markedRich;
    };
    for (const Case &c : {Case{"text set before the label shows", true, false},
                          Case{"text set after the label shows", false, false},
                          Case{"markup the client built and marked", true, true}}) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto *label = new QLabel(&window);
        if (c.markedRich)
            label->setTextFormat(Qt::RichText);
        if (c.textBeforeShow)
            label->setText(remark);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        if (!c.textBeforeShow)
            label->setText(remark);
        EXPECT_EQ(label->text(), remark);
        EXPECT_EQ(plain_text_labels_test::drawsMarkup(*label), c.markedRich);
    }
    // A label never shown, only drawn into a picture (a grab), is plain as well.
    QLabel unshown(remark);
    (void)unshown.grab();
    EXPECT_FALSE(plain_text_labels_test::drawsMarkup(unshown));
}
