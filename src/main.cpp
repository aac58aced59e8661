#include <QApplication>
#include <QLabel>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Quindaroz"));
    QCoreApplication::setApplicationName(QStringLiteral("Quindaroz"));
    QLabel window(QStringLiteral("Quindaroz"));
    window.resize(1280, 800);
    window.show();
    return app.exec();
}
