// The window a print shows while its job waits: the program's own, in Italian, titled for
// the print, the message whole however long the printer's name, and Annulla stopping the
// wait.
#include "support.h"

#include "report/preview/jobwait.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

using namespace orv::report;

class JobWaitWindowTest : public orv::report::test::PrintingTest {
protected:
    // The wait's window, once it shows.
    static QWidget* window()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == u"frmAttesaStampa"_qs && w->isVisible())
                return w;
        return nullptr;
    }
};

namespace {

// Where a widget's text leaves ink: the box of the pixels that differ from its corner.
QRect inkOf(QWidget& w)
{
    const QImage image = w.grab().toImage();
    const QRgb background = image.pixel(0, 0);
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                ink |= QRect(x, y, 1, 1);
    return ink;
}

} // namespace

TEST_F(JobWaitWindowTest, TheWindowIsItalianTitledForThePrintAndAnnullaStopsTheWait)
{
    const std::unique_ptr<JobWait> wait = frxMakeJobWaitWindow(u"Riepilogo dati"_qs);
    const QString message = u"In attesa della stampante \"Ufficio\"..."_qs;
    // A job the printer takes at once shows no window.
    EXPECT_TRUE(wait->Wait(message, 1000));
    EXPECT_EQ(window(), nullptr);
    EXPECT_TRUE(wait->Wait(message, 10));
    QWidget* w = window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), u" Stampa - Riepilogo dati"_qs);
    auto* label = w->findChild<QLabel*>(u"lblMessaggio"_qs);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), message);
    auto* annulla = w->findChild<QPushButton*>(u"btnAnnulla"_qs);
    ASSERT_NE(annulla, nullptr);
    EXPECT_EQ(annulla->text(), u"Annulla"_qs);

    QTest::mouseClick(annulla, Qt::LeftButton, Qt::NoModifier, annulla->rect().center());
    EXPECT_FALSE(wait->Wait(u"Ritiro della stampa da \"Ufficio\"..."_qs, 10));
    // The window stays, saying what happens next, until the print is over.
    EXPECT_EQ(window(), w);
    EXPECT_EQ(label->text(), u"Ritiro della stampa da \"Ufficio\"..."_qs);
}

// However long the printer's name, with or without spaces, every line of the message lies
// inside the window: nothing is cut at either side or at the bottom.
TEST_F(JobWaitWindowTest, ALongPrinterNameIsShownWhole)
{
    const std::unique_ptr<JobWait> wait = frxMakeJobWaitWindow(u"Riepilogo dati"_qs);
    wait->Wait(QString(), 1000);
    const QString word = u"StampanteDelLaboratorioAlPrimoPianoVicinoAllaScala"_qs;
    for (int length = 1; length <= 130; length += 7) {
        for (const bool spaced : {false, true}) {
            QString name;
            while (name.size() < length)
                name += spaced ? word.left(9) + u' ' : word;
            name.truncate(length);
            SCOPED_TRACE(name.toStdString());
            const QString message = u"Stampa su \"%1\" in corso...\nLa stampante dice: \"guasto di prova\""_qs.arg(name);
            wait->Wait(message, 0);
            QWidget* w = window();
            ASSERT_NE(w, nullptr);
            auto* label = w->findChild<QLabel*>(u"lblMessaggio"_qs);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text(), message);
            const QRect ink = inkOf(*label);
            EXPECT_GT(ink.left(), 0);
            EXPECT_LT(ink.right(), label->width() - 1);
            EXPECT_GT(ink.top(), 0);
            EXPECT_LT(ink.bottom(), label->height() - 1);
            EXPECT_TRUE(w->rect().contains(label->geometry())) << label->geometry().height();
        }
    }
}
