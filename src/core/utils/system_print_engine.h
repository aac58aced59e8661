// What the system printing library (libqnz_system_print.so, loaded when a picture is first printed) and
// printPngBytes agree on: Qt's print support stays out of start-up.
#pragma once

class QImage;
class QString;

namespace system_print_engine {

inline constexpr char libraryName[] = "qnz_system_print";
// extern "C" bool qnz_print_image(const QImage &image, const QString &pdfPath, bool *landscape): one page, the
// picture at its 203 dpi size, landscape when wider than tall, shrunk to fit the page; on the default printer, or
// into the PDF file `pdfPath` when that is not empty. False when there is no printer or it cannot be painted on.
inline constexpr char printSymbol[] = "qnz_print_image";
using PrintFunction = bool (*)(const QImage &image, const QString &pdfPath, bool *landscape);

} // namespace system_print_engine
