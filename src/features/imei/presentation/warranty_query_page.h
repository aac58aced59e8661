// The result of one warranty query as a poster: a yellow card with the brand, the product badge, a short
// summary of the device and a two-column table of everything the query found, serial numbers and IMEIs
// partly masked. "保存图片" captures the poster into "warranty_result_<ms>.png" in the temporary folder (the
// file stays) and copies it to the picture gallery. The warranty tool opens the page in a dialog; it reads
// the reply it is given and never calls the backend.
#pragma once

#include <QList>
#include <QString>
#include <QWidget>
#include <boost/json/object.hpp>
#include <qcoro/qcorotask.h>

#include <memory>

class QFrame;
class QPushButton;
class QVBoxLayout;
class StubShareMediaService;

// One row of the poster's table: a field (label and value), a section heading or a note (label only).
struct WarrantyPosterRow {
    QString label;
    QString value;
    bool isSection = false;
    bool isNote = false;
    bool operator==(const WarrantyPosterRow &) const = default;
};

// The poster's reading of a reply, free of widgets.
namespace WarrantyPoster {
// 8 or fewer characters stay; 9 to 11 keep the first 4 and the last 1; 12 or more the first 5 and the last 5,
// with "*****" between. A text holding "*" stays; blanks between groups are removed first when the rest is one
// run of letters and digits, else each run of 8 or more is masked on its own.
QString maskIdentifier(const QString &text);
// Lock rows read as "已开启"/"未开启"; IMEI and serial rows are masked; anything else stays (trimmed).
QString displayValueFor(const QString &label, const QString &value);
// The rows of the reply's own "formatted_message", cleaned of icons and dividers.
QList<WarrantyPosterRow> parseFormattedRows(const QString &formatted);
// The formatted rows followed by the fixed fields of the flat result that they did not already give.
QList<WarrantyPosterRow> posterRows(const boost::json::object &data, const QString &formatted);
// The rows the table shows, given whether the summary shows a model.
QList<WarrantyPosterRow> shownRows(const QList<WarrantyPosterRow> &rows, bool headerShowsModel);
} // namespace WarrantyPoster

class WarrantyQueryResultPage : public QWidget
{
    Q_OBJECT
public:
    WarrantyQueryResultPage(boost::json::object result, QString brandName, QString identifier, QWidget *parent = nullptr);
    ~WarrantyQueryResultPage() override;

    QWidget *poster() const;
    bool isSaving() const { return m_saving; }
    // What the table shows now.
    const QList<WarrantyPosterRow> &rows() const { return m_rows; }

    // Captures the poster and saves it to the gallery; does nothing while a save runs.
    QCoro::Task<void> savePoster();

Q_SIGNALS:
    void saveFinished();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void refreshSaveButton();

    boost::json::object m_result;
    QString m_brandName;
    QString m_identifier;
    QList<WarrantyPosterRow> m_rows;
    bool m_saving = false;
    std::unique_ptr<StubShareMediaService> m_share;

    QVBoxLayout *m_column = nullptr;
    QFrame *m_poster = nullptr;
    QPushButton *m_save = nullptr;
};
