#pragma once

#include "firmware/UpdateThread.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class TDevOrvel;

// "Перепрошивка панели": offered after connecting to a panel whose firmware is older than the
// image the program carries; flashes it on a thread of its own and reconnects afterwards. Shown
// without blocking the caller, modal to the main window.
class TformUpdateIns : public QDialog, public TUpdateView {
    Q_OBJECT
  public:
    enum TState { StateIdle = 0, StateRunning = 1, StateFailed = 2, StateFinished = 3 };

    // Where the program keeps the image it carries (a resource, present when the build embeds one).
    static constexpr const char* kImageResource = ":/firmware/image";

    // What the dialog reaches of the main window.
    struct TLinks {
        TDevOrvel* device = nullptr;
        QLabel* versionPanel = nullptr; // status bar panel "Версия прошивки:"
        std::function<void(bool enabled)> setWindowCommandsEnabled;
        // Keeps the panel's settings before "+BL" (asking over parent when it cannot); false: no
        // flash. The worker is still running meanwhile.
        std::function<bool(QWidget* parent)> keepSettings;
        // Ends the worker (resuming it first) and runs the connect command.
        std::function<void()> reconnect;
    };

    // imageSource: where to read the carried image from; the program's resource when empty.
    explicit TformUpdateIns(QWidget* parent = nullptr, const QString& imageSource = {});
    ~TformUpdateIns() override;

    void SetLinks(TLinks links) { m_links = std::move(links); }

    int State() const { return m_state; }
    void SetState(int state) { m_state = state; }
    const QStringList& ImageLines() const { return m_memRes; }
    int ImageMajor() const { return m_imageMajor; }
    int ImageMinor() const { return m_imageMinor; }
    // The window's caption gets " (" + this + ")" when both numbers of the image are known.
    QString CaptionSuffix() const;

    // After a connection: shown when an image is carried and the panel's firmware is older.
    bool PanelIsOlder(int panelMajor, int panelMinor) const;
    void OfferUpdate(int panelMajor, int panelMinor);
    void ShowDialog();

    void btnUpdateVerClick();
    void btnExitClick();
    // The flashing thread is running.
    bool Flashing() const;
    // Aborts a running flash and waits until its thread has ended, serving its calls meanwhile.
    void EndFlashing();

    // Esc leaves the dialog the way the exit button does, but never stops a flash.
    void reject() override;

    QLabel* Label2 = nullptr;
    QLabel* lbOldName = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* lbNewName = nullptr;
    QLabel* lbError = nullptr;
    QLabel* lbTimeAfterHead = nullptr;
    QLabel* lbTimeAfter = nullptr;
    QLabel* lbTimeLostHead = nullptr;
    QLabel* lbTimeLost = nullptr;
    QProgressBar* RzProgressBar1 = nullptr;
    QPushButton* btnUpdateVer = nullptr;
    QPushButton* btnExit = nullptr;

    // TUpdateView: the flashing thread's calls.
    int UpdateState() const override { return m_state; }
    void SetUpdateState(int state) override { m_state = state; }
    void ShowStatus(const QString& text) override;
    void ShowProgress(int done, int total) override;
    void ShowTimes(const QString& elapsed, const QString& remaining) override;
    void DisableExit() override;
    void ReportSuccess() override;
    void ReportFailure() override;

  private:
    void SetError(const QString& text, const QColor& colour);
    void SetTimesVisible(bool visible);
    void LeaveToWindow();

    TLinks m_links;
    int m_state = StateIdle;
    QStringList m_memRes; // line 0 the version text, then the Intel HEX records
    int m_imageMajor = -1;
    int m_imageMinor = -1;
    QPointer<TUpdateThread> m_thread; // frees itself once it has ended
};
