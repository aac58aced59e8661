// The yardstick of start-up: a bare Qt Widgets window of the client's size that prints the same first-frame
// line as the client (scripts/startup-time compares the two) and quits right after its first frame. With
// "--text" the window shows one line of Chinese text, so its first frame includes loading the fonts.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <cstring>

namespace bare_window_main {

class BareWindow : public QWidget
{
protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            QTimer::singleShot(0, this, [] {
                std::fputs("QNZ_BOOT first_frame\n", stdout);
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return QWidget::event(event);
    }

private:
    bool m_painted = false;
};

} // namespace bare_window_main

int main(int argc, char **argv)
{
    std::fputs("QNZ_BOOT main_enter\n", stdout);
    std::fflush(stdout);
    QApplication app(argc, argv);
    bare_window_main::BareWindow window;
    window.resize(1280, 800);
    if (argc > 1 && std::strcmp(argv[1], "--text") == 0)
        (new QVBoxLayout(&window))
            ->addWidget(new QLabel(QStringLiteral("欢迎使用 Quindaroz 手机店铺管理"), &window));
    window.show();
    return app.exec();
}
