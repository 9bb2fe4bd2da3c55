/*
 * Connects the report engine to its windows and printers once per process: it starts the engine,
 * registers dot-matrix objects, and installs the callbacks the engine uses for error boxes,
 * previews, progress, job waits, printing, printer choice and default paper.
 */
#include "report/preview/startup.h"

#include "platform/ui/services.h"
#include "report/base/resources.h"
#include "report/base/utils.h"
#include "report/dotmatrix/dotmatrix.h"
#include "report/model/pages.h"
#include "report/model/report.h"
#include "report/model/startup.h"
#include "report/pages/previewpages.h"
#include "report/preview/jobwait.h"
#include "report/preview/previewform.h"
#include "report/preview/progress.h"
#include "report/print/printers.h"
#include "report/print/printloop.h"

namespace orv::report {

void frxInitializeReportUserInterface()
{
    // A function-local static runs the lambda only on the first call, even when threads race;
    // every later call does nothing.
    static const bool done = [] {
        frxInitializeReportEngine();
        frxRegisterDotMatrixObjects();
        // Images already set are kept; the button strip only fills an empty set.
        if (frxStringResources()->Images().isNull())
            frxStringResources()->SetImages(frxPreviewButtonStrip());
        frxSetErrorBoxHandler(
            [](const QString& Msg) { orv::platform::ui::messages().messageDlg(Msg, orv::platform::ui::MsgType::Error, orv::platform::ui::mbOk); });
        frxSetPreviewWindowMaker(frxMakePreviewWindow);
        frxSetProgressWindowMaker([]() -> TfrxProgressWindow* { return new TfrxProgress(); });
        setJobWaitMaker(frxMakeJobWaitWindow);
        frxSetPrintDriver(frxPrintPreparedPages);
        frxSetPrinterSelector([](const QString& Name) {
            TfrxCustomPrinters* printers = frxPrinterList();
            const int index = printers->IndexOf(Name);
            // An unknown name returns false and leaves the selected printer as it was.
            if (index == -1)
                return false;
            printers->SetPrinterIndex(index);
            return true;
        });
        frxSetDefaultPaperProvider([] {
            TfrxDefaultPaper paper;
            // With no printer, or one not initialized, the paper keeps TfrxDefaultPaper's own
            // defaults.
            if (const TfrxCustomPrinter* p = frxPrinterList()->Printer(); p && p->Initialized()) {
                paper.PaperSize = p->DefPaper();
                paper.PaperWidth = p->DefPaperWidth();
                paper.PaperHeight = p->DefPaperHeight();
                paper.Orientation = p->DefOrientation();
            }
            return paper;
        });
        return true;
    }();
    (void)done;
}

} // namespace orv::report
