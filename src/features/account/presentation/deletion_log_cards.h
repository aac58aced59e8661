// The recently-deleted list's cards: a list model over the deletion-log records as the backend sent them, and a
// delegate that paints each record as a card (type and status pills, time, title, summary, operator, source and
// id pills). Records are read only when a card is painted, so a long list costs nothing until it is seen.
#pragma once

#include <QAbstractListModel>
#include <QPointer>
#include <QStyledItemDelegate>
#include <boost/json/array.hpp>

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

private:
    boost::json::array m_records;
};

class DeletionLogCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int cardHeight = 132;

    // `textContext`: the widget whose scope translates the card texts.
    explicit DeletionLogCardDelegate(QWidget *textContext, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QString literal(const QString &chinese) const;

    QPointer<QWidget> m_context;
};
