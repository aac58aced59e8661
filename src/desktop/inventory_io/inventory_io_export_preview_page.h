// The export preview: the reply of a spreadsheet export shown as the report it holds (title, meta lines, the
// first rows, notices, footer), with the four ways out - keep or forward the spreadsheet, keep or share a
// picture of the table. It never calls the backend.
#pragma once

#include "desktop/inventory_io/inventory_io_export_preview_data.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

#include <memory>

class QPushButton;
class ShareDesktopServices;

class InventoryIoExportPreviewPage : public QWidget
{
    Q_OBJECT
public:
    // `embedded`: the opener's frame carries the title and the close button; otherwise the page draws a top bar.
    InventoryIoExportPreviewPage(json::object data, bool embedded, QWidget *parent = nullptr);

    const ExportPreviewData &data() const { return m_data; }
    bool imageBusy() const { return m_imageBusy; }
    // Tests replace the desktop behind the share road.
    void setShareDesktopForTesting(std::shared_ptr<ShareDesktopServices> desktop) { m_shareDesktop = std::move(desktop); }

    QCoro::Task<void> saveExcel();
    QCoro::Task<void> shareExcel();
    QCoro::Task<void> saveTableImage(bool share);

    // A column's width on the screen, from the words of its header.
    static int columnWidthFor(const QString &header);

private:
    QWidget *buildReportCard();
    QWidget *buildActionBar();
    QCoro::Task<void> keepExcel(bool forceShare);
    void setImageBusy(bool busy);

    ExportPreviewData m_data;
    bool m_embedded;
    bool m_imageBusy = false;
    std::shared_ptr<ShareDesktopServices> m_shareDesktop;
    QPushButton *m_open = nullptr;
    QPushButton *m_share = nullptr;
    QPushButton *m_saveImage = nullptr;
    QPushButton *m_shareImage = nullptr;
};
