// Store notes ("门店便签") and debt records ("欠账记录"), or records of any other named type, kept on this device
// (route "/pkg-tools/note-list/note-list", arguments "type" and "name"). Each record is a person with a phone, an
// address, a remark, up to six pictures and, for debts, the amount owed. They are listed newest first, added and
// edited in a dialog, deleted after a confirmation, and the phone is dialled (copied when dialling fails).
//
// The records name debtors and amounts, so they are kept per store: the key is "store_notes_<type>_<store>", the
// store id, else the user id, else "guest". They are the only copy, so logging out leaves them.
#pragma once

#include <QDialog>
#include <QStringList>
#include <QVariantMap>
#include <QWidget>
#include <boost/json/fwd.hpp>
#include <qcoro/qcorotask.h>

#include <memory>

class AppImagePicker;
class QLineEdit;
class QPlainTextEdit;
class QGridLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

struct ToolNote {
    QString id;
    QString name;
    QString phone;
    QString address;
    QString remark;
    QString amount;
    QStringList images;
    QString createdAt;
    QString updatedAt;

    static ToolNote fromMap(const boost::json::object &map);
    boost::json::object toMap() const;
};

class ToolNoteEditorDialog : public QDialog
{
    Q_OBJECT
public:
    static constexpr int maxImages = 6;

    ToolNoteEditorDialog(QString type, QString typeName, std::optional<ToolNote> initial, QWidget *parent = nullptr);

    // The record to save, or the sentence that stops it ("请输入姓名", "请输入电话", "请输入欠账金额").
    std::optional<ToolNote> result() const { return m_result; }
    QString validationMessage() const;
    void setImages(QStringList images);
    const QStringList &images() const { return m_images; }
    bool canAddImages() const { return m_images.size() < maxImages; }
    void setPicker(std::shared_ptr<AppImagePicker> picker) { m_picker = std::move(picker); }
    QCoro::Task<void> pickImages();
    void save();

    QLineEdit *nameField() const { return m_name; }
    QLineEdit *phoneField() const { return m_phone; }
    QLineEdit *amountField() const { return m_amount; }

private:
    void rebuildImages();

    QString m_type;
    std::optional<ToolNote> m_initial;
    std::optional<ToolNote> m_result;
    QStringList m_images;
    std::shared_ptr<AppImagePicker> m_picker;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_phone = nullptr;
    QLineEdit *m_address = nullptr;
    QPlainTextEdit *m_remark = nullptr;
    QLineEdit *m_amount = nullptr;
    QLabel *m_imageCount = nullptr;
    QGridLayout *m_imageGrid = nullptr;
};

class ToolNoteListPage : public QWidget
{
    Q_OBJECT
public:
    explicit ToolNoteListPage(QVariantMap arguments, QWidget *parent = nullptr);

    // "欠账记录" for "debt", "门店便签" for "note", else the trimmed name, else "记录".
    static QString resolveTypeName(const QString &type, const QString &name);
    // "store_notes_<type>_<store id, else user id, else guest>".
    static QString storageKey(const QString &type);
    // "2026-07-09T08:05:00.000" -> "2026-07-09 08:05"; unparsable text comes back unchanged.
    static QString prettyTime(const QString &text);

    QString type() const { return m_type; }
    QString typeName() const { return m_typeName; }
    const QList<ToolNote> &notes() const { return m_notes; }

    // Adds a saved record at the top, or replaces the record of its id.
    QCoro::Task<void> applyEdited(ToolNote note, bool editing);
    QCoro::Task<void> deleteNote(QString id);
    QCoro::Task<void> makeCall(QString phone);
    QCoro::Task<void> openEditor(std::optional<ToolNote> initial);

private:
    void retranslate();
    void loadNotes();
    QCoro::Task<void> persistNotes();
    void rebuildList();
    QWidget *noteCard(const ToolNote &note);

    QString m_type;
    QString m_typeName;
    QString m_key;
    QList<ToolNote> m_notes;
    QLabel *m_title = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QWidget *m_list = nullptr;
    QPushButton *m_add = nullptr;
};
