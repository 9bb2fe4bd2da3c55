#include "report/preview/jobwait.h"

#include "report/preview/progress.h"

#include <QEventLoop>
#include <QTimer>

namespace orv::report {

namespace {

class JobWaitWindow final : public JobWait {
public:
    bool Wait(const QString& Message, int Milliseconds) override
    {
        // A printer that takes the job at once shows nothing: the window comes only once
        // the wait has lasted a moment. Until then the windows paint and take no input.
        if (!m_window && m_waited < kQuietWait) {
            m_waited += std::max(0, Milliseconds);
            runFor(Milliseconds, QEventLoop::ExcludeUserInputEvents);
            return true;
        }
        if (!m_window) {
            m_window = std::make_unique<TfrxProgress>();
            m_window->setWindowModality(Qt::ApplicationModal);
            m_window->Execute(0, Message, true, false);
        } else if (m_window->Message() != Message) {
            m_window->SetMessage(Message);
        }
        // The window is modal: only its Cancel takes input.
        runFor(Milliseconds, QEventLoop::AllEvents);
        return !m_window->Terminated();
    }

private:
    static constexpr int kQuietWait = 1000;

    static void runFor(int Milliseconds, QEventLoop::ProcessEventsFlags Flags)
    {
        QEventLoop loop;
        QTimer::singleShot(std::max(0, Milliseconds), &loop, &QEventLoop::quit);
        loop.exec(Flags);
    }

    std::unique_ptr<TfrxProgress> m_window;
    int m_waited = 0;
};

} // namespace

std::unique_ptr<JobWait> frxMakeJobWaitWindow() { return std::make_unique<JobWaitWindow>(); }

} // namespace orv::report
