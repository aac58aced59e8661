// Printing a picture on the computer's own printer: PNG bytes (a receipt or an invoice sheet rendered at 203 dpi)
// go to the default printer in this process, without a dialog (Qt's print support is loaded with
// libqnz_system_print.so the first time). Where nothing can print, the picture is written
// to the temporary folder and opened with its default program so the user can print it by hand; the call then
// fails with a sentence that says so.
#pragma once

#include <QByteArray>
#include <QString>
#include <qcoro/qcorotask.h>

#include <functional>
#include <stdexcept>

class QImage;
class QUrl;

class SystemImagePrintException : public std::runtime_error
{
public:
    explicit SystemImagePrintException(const QString &message) : std::runtime_error(message.toStdString()) {}
};

// Fails with "没有可打印的内容" for empty bytes, and with "已打开图片，请使用电脑打印机打印" after opening the
// picture ("qnz_system_print_<ms>.png" in the temporary folder) when it could not be printed.
QCoro::Task<void> printPngBytes(QByteArray bytes);

// The page the default printer would get, written into the PDF file `path` instead: the picture at its 203 dpi
// size, landscape when wider than tall (`landscape` says which was used), shrunk to fit the page. False when
// nothing could be written.
bool printImageToPdf(const QImage &image, const QString &path, bool *landscape = nullptr);

// The two roads out of the process, replaceable by tests: printing a decoded picture (true when it printed) and
// opening a file with its default program.
struct SystemImagePrintRoads {
    std::function<bool(const QImage &)> print;
    std::function<bool(const QUrl &)> open;
};
void setSystemImagePrintRoadsForTesting(SystemImagePrintRoads roads);
void resetSystemImagePrintRoadsForTesting();
