#include "report/preview/jobwait.h"

#include "report/preview/controls.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace orv::report {

namespace {

// A message shown whole: its lines break between words and, where a word (a long printer
// name) is wider than the window, inside it; the widget is as tall as its lines.
class WaitMessage final : public QLabel {
public:
    explicit WaitMessage(QWidget* Parent) : QLabel(Parent)
    {
        setObjectName(QStringLiteral("lblMessaggio"));
        setTextFormat(Qt::PlainText);
    }

    void setMessage(const QString& Text)
    {
        setText(Text);
        setFixedHeight(laidOut(width(), nullptr));
        update();
    }

protected:
    void resizeEvent(QResizeEvent*) override { setFixedHeight(laidOut(width(), nullptr)); }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setPen(palette().color(QPalette::WindowText));
        laidOut(width(), &painter);
    }

private:
    static constexpr int kPadding = 6;

    // The height the text takes at Width, drawing it when a painter is given; each line
    // centred.
    int laidOut(int Width, QPainter* Painter) const
    {
        const qreal room = std::max(1, Width - 2 * kPadding);
        const QFontMetricsF metrics(font());
        qreal y = kPadding;
        for (const QString& paragraph : text().split(u'\n')) {
            QTextLayout layout(paragraph, font());
            QTextOption option(Qt::AlignHCenter);
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(room);
                line.setPosition(QPointF(kPadding, y));
                y += metrics.lineSpacing();
            }
            layout.endLayout();
            if (Painter)
                layout.draw(Painter, QPointF());
        }
        return int(std::ceil(y)) + kPadding;
    }
};

// The window of a print waiting for its printer: what the print waits for, and Annulla.
class JobWaitWindow final : public QWidget, public JobWait {
public:
    explicit JobWaitWindow(const QString& Title) : QWidget(nullptr, Qt::Dialog)
    {
        setObjectName(QStringLiteral("frmAttesaStampa"));
        setWindowTitle(Title.isEmpty() ? QStringLiteral(" Stampa") : QStringLiteral(" Stampa - %1").arg(Title));
        setWindowModality(Qt::ApplicationModal);
        setFixedWidth(kWidth);
        auto* layout = new QVBoxLayout(this);
        layout->setSizeConstraint(QLayout::SetFixedSize);
        m_message = new WaitMessage(this);
        m_message->setFixedWidth(kWidth - 2 * layout->contentsMargins().left());
        layout->addWidget(m_message);
        m_cancel = new QPushButton(QStringLiteral("Annulla"), this);
        m_cancel->setObjectName(QStringLiteral("btnAnnulla"));
        layout->addWidget(m_cancel, 0, Qt::AlignHCenter);
        QObject::connect(m_cancel, &QPushButton::clicked, this, [this] { guarded([this] { stop(); }); });
    }

    bool Wait(const QString& Message, int Milliseconds) override
    {
        // A printer that takes the job at once shows nothing: the window comes only once
        // the wait has lasted a moment. Until then the windows paint and take no input.
        if (isHidden() && m_waited < kQuietWait) {
            m_waited += std::max(0, Milliseconds);
            runFor(Milliseconds, QEventLoop::ExcludeUserInputEvents);
            return !m_stopped;
        }
        if (m_message->text() != Message)
            m_message->setMessage(Message);
        if (isHidden())
            show();
        // The window is modal: only its Annulla takes input.
        runFor(Milliseconds, QEventLoop::AllEvents);
        return !m_stopped;
    }

protected:
    // Closing the window is asking to stop waiting, as Annulla is; the window stays until
    // the print is over.
    void closeEvent(QCloseEvent* e) override
    {
        e->ignore();
        stop();
    }

private:
    static constexpr int kQuietWait = 1000;
    static constexpr int kWidth = 380;

    void stop()
    {
        m_stopped = true;
        m_cancel->setEnabled(false);
    }

    static void runFor(int Milliseconds, QEventLoop::ProcessEventsFlags Flags)
    {
        QEventLoop loop;
        QTimer::singleShot(std::max(0, Milliseconds), &loop, &QEventLoop::quit);
        loop.exec(Flags);
    }

    WaitMessage* m_message;
    QPushButton* m_cancel;
    int m_waited = 0;
    bool m_stopped = false;
};

} // namespace

std::unique_ptr<JobWait> frxMakeJobWaitWindow(const QString& Title) { return std::make_unique<JobWaitWindow>(Title); }

} // namespace orv::report
