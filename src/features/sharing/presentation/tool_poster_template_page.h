// The backend's poster background templates (route "/pkg-tools/poster-template/poster-template"): the built-in
// template first, the current choice remembered on this device (`selected_template_id`,
// `selected_template_name`), the user's own templates deletable, a server-rendered preview that can be saved or
// shared, and the designer's link copied to the clipboard. Preview downloads end after 20 s. The list reloads
// when pulled down from its top or on F5; the preview zooms and pans as the image preview does.
#pragma once

#include <QString>
#include <QWidget>
#include <boost/json.hpp>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class PullToRefresh;
class QLabel;
class QNetworkAccessManager;
class QVBoxLayout;
class StubShareMediaService;

class ToolPosterTemplatePage : public QWidget
{
    Q_OBJECT
public:
    explicit ToolPosterTemplatePage(QWidget *parent = nullptr);
    ~ToolPosterTemplatePage() override;

    bool isLoading() const { return m_loading; }
    bool isPreviewing() const { return m_previewing; }
    std::int64_t selectedTemplateId() const { return m_selectedId; }
    const boost::json::array &templates() const { return m_templates; }
    QString previewUrl() const { return m_previewUrl; }

    // One load at a time: asked for while one runs, it runs once more after it (a change made meanwhile shows).
    QCoro::Task<void> loadTemplates();
    // The reload a pull on the list asks for (F5 reloads too); the list shows it is loading until it ends. Nothing
    // happens while a load runs.
    QCoro::Task<void> reloadByPull();
    QCoro::Task<void> selectTemplate(std::int64_t id, QString name);
    QCoro::Task<void> deleteTemplate(boost::json::object record);
    QCoro::Task<void> previewTemplate(std::int64_t id);
    QCoro::Task<void> savePreviewImage();
    QCoro::Task<void> sharePreviewImage();
    QCoro::Task<void> sharePreviewTimeline();
    QCoro::Task<void> sharePreviewWithSystem();
    void openDesigner();

    static std::int64_t toInt(const boost::json::value *value);
    static QString https(const QString &address);
    // How a delete is confirmed (tests answer without a dialog).
    using Confirm = std::function<QCoro::Task<bool>(QWidget *parent, QString name)>;
    static void setConfirmForTesting(Confirm confirm);
    // Whether the preview opens its dialog (tests keep it closed).
    static void setPreviewDialogForTesting(bool open);

Q_SIGNALS:
    void changed();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QCoro::Task<std::optional<QString>> downloadPreview();
    QCoro::Task<void> openPreviewDialog();
    void rebuild();
    void toast(const QString &text);
    QString tr(const QString &chinese) const;

    std::shared_ptr<QNetworkAccessManager> m_downloadClient;
    std::unique_ptr<StubShareMediaService> m_share;
    boost::json::array m_templates;
    bool m_loading = true;
    bool m_loadRunning = false;
    bool m_loadAgain = false;
    bool m_previewing = false;
    std::int64_t m_selectedId = 0;
    QString m_previewUrl;
    bool m_started = false;
    const QObject *m_boundScope = nullptr;

    QLabel *m_title = nullptr;
    QWidget *m_list = nullptr;
    QVBoxLayout *m_listLayout = nullptr;
    QLabel *m_spinner = nullptr;
    PullToRefresh *m_pull = nullptr;
};
