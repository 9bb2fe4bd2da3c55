// The walks: the program's windows and boxes opened as a user opens them, with real
// clicks and keys on the X server, each read back from the screen once shown, after a
// move and after a resize. They run in the process the on-screen tests start on their
// server (onscreen_test.cpp).
#include "walktest.h"

#include "documents/menuanno.h"
#include "kit/dialogs/numerazione.h"
#include "kit/exportwindow.h"
#include "kit/listwindow.h"
#include "kit/windowtable.h"
#include "platform/core/canvas.h"
#include "report/model/startup.h"
#include "report/preview/startup.h"
#include "report/print/printservice.h"
#include "script/bridges/register.h"
#include "script/core/script.h"
#include "shell/avvio.h"
#include "shell/startup.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>

#include <memory>

using namespace orv::platform::ui;

namespace orv::test::onscreen {
namespace {

// A window of the test's with one clickable picture, which runs `open`: the place the
// user clicks to open a window, as a command picture of the program is.
class Opener : public Form {
public:
    explicit Opener(QWidget* owner, const QString& name)
        : Form(owner, {name, u" Apri"_qs, 240, 120, Border::Single, Placement::Designed},
               {command(u"imgApri"_qs, 20, 20, 200, 80,
                        [](QPainter& p, const QRectF& r) { p.fillRect(r, QColor(0x2E, 0x7D, 0x32)); })})
    {
        imgApri.onClick = [this] {
            if (open) open();
        };
        created();
    }
    ORV_CONTROL(Image, imgApri);
    std::function<void()> open;
};

// Every window of the program shown modally, as the program shows its windows, from a
// click in a window that is itself shown modally from a click: each paints at once,
// after a move and after a resize.
class EveryWindowPaints : public WalkTest {
public:
    void TestBody() override
    {
        Opener launcher(nullptr, u"frmLancio"_qs);
        Opener host(&launcher, u"frmOspite"_qs);
        launcher.open = [&] { host.showModal(); };
        QPointer<Form> current;
        host.open = [&] {
            if (current) current->showModal();
        };

        steps.act(u"launcher"_qs, [&] { launcher.show(); });
        expectPainted(launcher, u"the launcher"_qs, u"shown"_qs);
        click(u"host"_qs, launcher.imgApri);
        steps.wait(u"the host shown modally"_qs, [&] { return topModal() == &host; });
        expectPainted(host, u"the host"_qs, u"shown modally"_qs);
        QStringList walked;
        for (const QString& className : shell::createdStartWindows()) {
            Form* f = kit::startWindow(className.mid(1));
            ASSERT_TRUE(f) << className.toStdString();
            const QString name = f->objectName();
            steps.act(name + u": chosen"_qs, [&, f] { current = f; });
            click(name + u": clicked"_qs, host.imgApri);
            steps.wait(name + u" shown modally"_qs, [f] { return topModal() == f; }, [&, name] { walked << name; });
            expectPainted(*f, name, u"shown"_qs);
            expectRepaints(*f, name);
            steps.act(name + u": hidden"_qs, [f] { f->hide(); });
            steps.wait(name + u" gone"_qs, [&, f] { return topModal() == &host && !hands.viewable(*f); });
        }
        steps.act(u"the host hidden"_qs, [&] { host.hide(); });
        endWith(u"the host gone"_qs, &launcher);
        steps.run();
        EXPECT_EQ(walked.size(), shell::createdStartWindows().size()) << walked.join(u' ').toStdString();
    }
};

// The delivery notes' export, as a user reaches it: the main menu, the year, the editor,
// Esporta; the Excel picture asks whether to export, then whether to open the file.
class TheExportQuestionsPaint : public WalkTest {
public:
    void TestBody() override
    {
        auto* year = static_cast<documents::YearMenu*>(kit::startWindow(u"frmMenuDDT"_qs));
        Form* editor = kit::startWindow(u"frmDDT"_qs);
        ASSERT_TRUE(year && editor);
        steps.act(u"main menu"_qs, [] { shell::frmAvvio->show(); });
        expectShown(*shell::frmAvvio);
        click(u"Documenti di trasporto"_qs, shell::frmAvvio->imgDDT);
        expectShown(*year);
        click(u"Apri"_qs, year->btnApriPreventivi);
        expectShown(*editor);
        click(u"Esporta"_qs, editor->control<Image>(u"cmdEsporta"_qs));
        expectModal(u"frmExpDDT"_qs);
        const auto exportWindow = [] { return topModal(u"frmExpDDT"_qs); };
        click(u"the Excel picture"_qs, controlOf(exportWindow, u"cmdEsporta"_qs));
        expectBox(u"the question to export"_qs, u"S\u00ec"_qs);
        expectBox(u"the question to open the file"_qs, u"No"_qs);
        click(u"Esci"_qs, controlOf(exportWindow, u"cmdEsci"_qs));
        endWith(u"the export window gone"_qs, editor);
        steps.run();
    }
};

// The start-number window of the delivery notes, just opened: its edit's menu, and the
// box that says the settings cannot be written, opened by a key.
class TheStartNumberBoxesPaint : public WalkTest {
public:
    void TestBody() override
    {
        // A folder where the settings file would be: the window cannot write it.
        ASSERT_TRUE(QDir(programFolder()).mkdir(u"Orvanta.ini"_qs));
        Form* editor = showStartWindow(u"frmDDT"_qs);
        ASSERT_TRUE(editor);
        click(u"Numerazione"_qs, editor->control<Image>(u"cmdNumerazione"_qs));
        const auto window = [] { return topModal(u"frmNumerazione"_qs); };
        steps.wait(u"frmNumerazione opened"_qs, [=] { return window() != nullptr; });
        // The menu is asked for as soon as the window has the keyboard: a window manager
        // hands it over a moment after the window shows.
        steps.wait(u"frmNumerazione active"_qs, [=] { return window() && window()->isActiveWindow(); });
        click(u"the start number's menu"_qs, controlOf(window, u"txtInizio"_qs), 3);
        expectMenu(u"the start number's menu"_qs);
        expectModal(u"frmNumerazione"_qs);
        // Enter leads to Applica, the space bar presses it.
        click(u"the start number"_qs, controlOf(window, u"txtInizio"_qs));
        // The keys go where the focus is once the click has put it there.
        steps.wait(u"the start number focused"_qs, [=] {
            QWidget* start = controlOf(window, u"txtInizio"_qs)();
            return start && start->hasFocus();
        });
        press(u"Enter"_qs, kReturn);
        steps.wait(u"Applica focused"_qs, [=] {
            QWidget* applica = controlOf(window, u"btnApplica"_qs)();
            return applica && applica->hasFocus();
        });
        press(u"space"_qs, ' ');
        expectBox(u"the settings write failure"_qs, u"OK"_qs);
        click(u"Annulla"_qs, controlOf(window, u"btnAnnulla"_qs));
        endWith(u"the start-number window gone"_qs, editor);
        steps.run();
    }
};

// The attach-file window of the warehouse: the menu of a description, the box that
// refuses a file name the record cannot keep, the one that refuses a description.
class TheAttachFileBoxesPaint : public WalkTest {
public:
    void TestBody() override
    {
        files.answers.push_back(programFolder() + u" nome con spazio iniziale.pdf"_qs);
        Form* editor = showStartWindow(u"frmMagazzino"_qs);
        ASSERT_TRUE(editor);
        click(u"Allega file"_qs, editor->control<Image>(u"cmdFile"_qs));
        expectModal(u"frmAllegaCartella"_qs);
        const auto window = [] { return topModal(u"frmAllegaCartella"_qs); };
        click(u"a description's menu"_qs, controlOf(window, u"txtDesc01"_qs), 3);
        expectMenu(u"a description's menu"_qs);
        click(u"Sfoglia"_qs, controlOf(window, u"btnSfoglia01"_qs));
        expectBox(u"the file name refused"_qs, u"OK"_qs);
        steps.act(u"a description the record cannot keep"_qs,
                  [=] {
                      if (Form* f = window()) f->control<Edit>(u"txtDesc02"_qs).setText(u"\u03a9mega"_qs);
                  });
        click(u"Applica e chiudi"_qs, controlOf(window, u"btnApplica"_qs));
        expectBox(u"the description refused"_qs, u"OK"_qs);
        click(u"Annulla"_qs, controlOf(window, u"btnAnnulla"_qs));
        endWith(u"the attach-file window gone"_qs, editor);
        steps.run();
    }
};

// A printer whose queue holds every job a while and then fails it: the print waits in its
// window, then tells the failure.
class HoldingPrinter final : public report::PrinterService {
public:
    static constexpr char kName[] = "Stampante di prova";
    QStringList Printers() override { return {QString::fromLatin1(kName)}; }
    QString DefaultPrinter() override { return QString::fromLatin1(kName); }
    QString Location(const QString&) override { return {}; }
    std::optional<report::DeviceMode> DefaultMode(const QString&) override { return report::DeviceMode{}; }
    QList<report::NumberedName> Papers(const QString&) override { return {{9, u"A4"_qs}}; }
    QList<report::NumberedName> Bins(const QString&) override { return {}; }
    std::optional<report::DeviceCaps> Measure(const QString&, const report::DeviceMode& mode) override
    {
        const bool landscape = mode.Orientation == report::DeviceMode::Landscape;
        report::DeviceCaps caps;
        caps.DpiX = caps.DpiY = 300;
        caps.PhysicalWidth = landscape ? 3508 : 2480;
        caps.PhysicalHeight = landscape ? 2480 : 3508;
        caps.OffsetX = caps.OffsetY = 50;
        caps.HorzRes = caps.PhysicalWidth - 100;
        caps.VertRes = caps.PhysicalHeight - 100;
        return caps;
    }
    std::unique_ptr<report::PrintDocument> StartDocument(const QString&, const QString& title, const QString&,
                                                         const report::DeviceMode&, bool) override
    {
        return std::make_unique<Document>(title);
    }
    bool PropertiesDialog(const QString&, report::DeviceMode&) override { return false; }
    std::unique_ptr<report::RawDocument> StartRawDocument(const QString&, const QString&) override
    {
        throw platform::Exception(u"La stampante non accetta stampe dirette."_qs);
    }

private:
    class Document final : public report::PrintDocument {
    public:
        explicit Document(QString title) : title_(std::move(title)) {}
        platform::Canvas* BeginPage(const report::DeviceMode&) override
        {
            painter_ = std::make_unique<QPainter>(&page_);
            canvas_ = std::make_unique<platform::Canvas>(painter_.get(), true);
            return canvas_.get();
        }
        void EndPage() override
        {
            canvas_.reset();
            painter_.reset();
        }
        void Abort() override {}
        void End() override
        {
            // Long enough for the waiting window to come.
            const auto wait = report::makeJobWait(title_);
            for (int i = 0; i < 8 && wait->Wait(u"La stampa attende la stampante."_qs, 250); ++i) {}
            throw platform::Exception(u"La stampante ha annullato il lavoro."_qs);
        }

    private:
        QString title_;
        QImage page_{64, 64, QImage::Format_RGB32};
        std::unique_ptr<QPainter> painter_;
        std::unique_ptr<platform::Canvas> canvas_;
    };
};

// The job sheets' list of appliances not returned, printed to a queue that holds the job
// and then fails it: the print dialog, the waiting window and the box that tells the
// failure.
class TheListPrintFailurePaints : public WalkTest {
public:
    void TestBody() override
    {
        HoldingPrinter printer;
        report::setPrinterService(&printer);
        script::fsRegisterHostBridges();
        report::frxInitializeReportEngine();
        script::fsRegisterFileBridges();
        report::frxInitializeReportUserInterface();
        shell::installDocumentWindows();
        shell::installReportLayouts();
        Form* editor = showStartWindow(u"frmLavoro"_qs);
        ASSERT_TRUE(editor);
        click(u"Non riconsegnati"_qs, editor->control<Image>(u"cmdRiconsegnati"_qs));
        expectModal(u"frmDaRiconsegnare"_qs);
        const auto list = [] { return topModal(u"frmDaRiconsegnare"_qs); };
        click(u"Stampa"_qs, controlOf(list, u"btnStampa"_qs));
        expectModal(u"frxPrintDialog"_qs);
        click(u"OK"_qs, [] {
            QWidget* dialog = topModal(u"frxPrintDialog"_qs);
            return dialog ? dialog->findChild<QWidget*>(u"OkB"_qs) : nullptr;
        });
        expectModal(u"frmAttesaStampa"_qs);
        expectBox(u"the print failure"_qs, u"OK"_qs);
        click(u"Chiudi"_qs, controlOf(list, u"btnChiudi"_qs));
        endWith(u"the list gone"_qs, editor);
        steps.run();
        report::setPrinterService(nullptr);
    }
};

// A window a script makes and shows modally when the user clicks, and the box its button
// opens.
class AScriptsWindowAndBoxPaint : public WalkTest {
public:
    void TestBody() override
    {
        script::fsRegisterHostBridges();
        script::fsRegisterFileBridges();
        script::TfsScript s;
        s.AddRTTI();
        s.SetLines(script::fsTextToLines(QStringLiteral(
            "var f: TForm; b: TButton;\n"
            "procedure Pressed(Sender: TObject); begin ShowMessage('Messaggio dello script') end;\n"
            "begin\n"
            "  f := TForm.CreateNew(nil); f.Name := 'frmScript'; f.Caption := 'Script';\n"
            "  f.Width := 360; f.Height := 240;\n"
            "  b := TButton.Create(f); b.Name := 'btnMostra'; b.Parent := f; b.Text := 'Mostra';\n"
            "  b.SetBounds(20, 20, 120, 30); b.OnClick := @Pressed;\n"
            "  f.ShowModal; f.Free\n"
            "end.")));
        ASSERT_TRUE(s.Compile()) << s.ErrorMsg().toStdString();
        Opener launcher(nullptr, u"frmLancio"_qs);
        launcher.open = [&] { s.Execute(); };
        steps.act(u"launcher"_qs, [&] { launcher.show(); });
        expectShown(launcher);
        click(u"the script"_qs, launcher.imgApri);
        expectModal(u"frmScript"_qs);
        click(u"Mostra"_qs, [] {
            QWidget* f = topModal(u"frmScript"_qs);
            return f ? f->findChild<QWidget*>(u"btnMostra"_qs) : nullptr;
        });
        expectBox(u"the script's box"_qs, u"OK"_qs);
        steps.act(u"the script's window closed"_qs, [] {
            if (QWidget* f = topModal(u"frmScript"_qs)) f->hide();
        });
        endWith(u"the script's window gone"_qs, &launcher);
        steps.run();
    }
};

} // namespace

void registerWalks()
{
    registerWalk<EveryWindowPaints>("EveryWindowPaints");
    registerWalk<TheExportQuestionsPaint>("TheExportQuestionsPaint");
    registerWalk<TheStartNumberBoxesPaint>("TheStartNumberBoxesPaint");
    registerWalk<TheAttachFileBoxesPaint>("TheAttachFileBoxesPaint");
    registerWalk<TheListPrintFailurePaints>("TheListPrintFailurePaints");
    registerWalk<AScriptsWindowAndBoxPaint>("AScriptsWindowAndBoxPaint");
    registerDragWalks();
}

} // namespace orv::test::onscreen
