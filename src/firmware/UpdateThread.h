#pragma once

#include <QString>
#include <QStringList>
#include <QThread>

#include <chrono>
#include <functional>

class TDevOrvel;

// What the flashing thread changes in its dialog. Called on the main thread only: the thread
// reaches it through synchronous calls.
class TUpdateView {
  public:
    virtual ~TUpdateView() = default;
    virtual int UpdateState() const = 0;
    virtual void SetUpdateState(int state) = 0;
    virtual void ShowStatus(const QString& text) = 0;
    virtual void ShowProgress(int done, int total) = 0;
    // An empty remaining text leaves the shown one.
    virtual void ShowTimes(const QString& elapsed, const QString& remaining) = 0;
    virtual void DisableExit() = 0;
    virtual void ReportSuccess() = 0;
    virtual void ReportFailure() = 0;
};

// Flashes the carried image on a thread of its own while the link worker is parked: the common
// procedure without logging its requests, reporting status, progress and times to the dialog.
// Asked to end (requestInterruption, after AbortAndStop), it makes no further tries.
class TUpdateThread : public QThread {
  public:
    using TClock = std::chrono::steady_clock;

    // The state values of the dialog it sets.
    static constexpr int StateFailed = 2;
    static constexpr int StateFinished = 3;

    TUpdateThread(QStringList imageLines, TDevOrvel& device, TClock::time_point start, TUpdateView& view,
                  QObject* parent = nullptr);

  protected:
    void run() override;

  private:
    friend class TDialogDriver;
    // Runs fn on the main thread while this thread waits.
    void OnView(const std::function<void(TUpdateView&)>& fn);
    qint64 ElapsedSeconds() const;
    void Flash();

    const QStringList m_imageLines;
    TDevOrvel& m_device;
    const TClock::time_point m_start;
    TUpdateView& m_view;
};
