// The recently-deleted list's cards: a list model over the deletion-log records as the backend sent them, and a
// delegate that paints each record as a card (type and status pills, time, title, summary, operator, source and
// id pills). Records are read only when a card is painted or measured; a card's height (its title takes up to two
// lines, its summary up to three, its pills wrap) is measured once per list width and kept beside the record.
#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QStringList>
#include <boost/json/array.hpp>

#include <vector>

class DeletionLogListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    enum Role { RecordRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    void setRecords(boost::json::array records);
    void appendRecords(const boost::json::array &records);
    const boost::json::array &records() const { return m_records; }
    const boost::json::object *recordAt(int row) const;

    // The height measured for `row`'s card at `width`; 0 when not measured yet (or measured at another width).
    int cardHeight(int row, int width) const;
    void keepCardHeight(int row, int width, int height) const;
    // Forgets every measured height (the card texts changed, as with the language).
    void forgetCardHeights();

private:
    boost::json::array m_records;
    mutable std::vector<int> m_cardHeights;
    mutable int m_cardHeightWidth = -1;
};

// Where a card's texts go, laid out for a row of a given width.
struct DeletionLogCardLayout {
    struct Pill {
        QRect box;
        QString text;
        int tone = 0; // 0 grey, 1 yellow, 2 green, 3 red, 4 blue
    };
    QList<Pill> pills; // type and status, then the meta pills (operator, source, id)
    QString time;
    QRect timeBox;
    QStringList titleLines;   // at most two, the last cut with an ellipsis when the title is longer
    QStringList summaryLines; // at most three, likewise
    QRect titleBox;
    QRect summaryBox;
    int titleLineHeight = 0;
    int summaryLineHeight = 0;
    int height = 0; // the whole row, the card's outer gaps included
};

class DeletionLogCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // `textContext`: the widget whose scope translates the card texts.
    explicit DeletionLogCardDelegate(QWidget *textContext, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // The card of `record` in a row `width` wide, its texts in `font`'s family.
    DeletionLogCardLayout layoutCard(const boost::json::object &record, int width, const QFont &font) const;

private:
    QString literal(const QString &chinese) const;

    QPointer<QWidget> m_context;
};
