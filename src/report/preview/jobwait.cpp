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
        if (!m_window) {
            // Made only when the job did not end at the first look: a print that goes
            // through at once shows nothing.
            m_window = std::make_unique<TfrxProgress>();
            m_window->setWindowModality(Qt::ApplicationModal);
            m_window->Execute(0, Message, true, false);
        } else if (m_window->Message() != Message) {
            m_window->SetMessage(Message);
        }
        QEventLoop loop;
        QTimer::singleShot(std::max(0, Milliseconds), &loop, &QEventLoop::quit);
        loop.exec();
        return !m_window->Terminated();
    }

private:
    std::unique_ptr<TfrxProgress> m_window;
};

} // namespace

std::unique_ptr<JobWait> frxMakeJobWaitWindow() { return std::make_unique<JobWaitWindow>(); }

} // namespace orv::report
