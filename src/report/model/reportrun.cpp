// The report's preparation and output: PrepareReport, the preview, printing and export
// entry points, the progress reports, and the value lookup and events that the engine
// and the views use while a report is prepared.
#include "platform/core/inifile.h"
#include "platform/core/systemreason.h"
#include "platform/core/text.h"
#include "report/base/errors.h"
#include "report/base/resources.h"
#include "report/base/utils.h"
#include "report/base/variables.h"
#include "report/engine/engine.h"
#include "report/model/keptlines.h"
#include "report/model/report.h"
#include "report/pages/previewpages.h"
#include "script/core/script.h"
#include "script/core/statements.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTimer>

namespace orv::report {
using namespace orv::script;
} // namespace orv::report

namespace orv::report {

using orv::report::Value;

namespace {

// A function-local static, so one maker is shared by every report; left empty, ShowPreparedReport
// shows nothing unless a preview is already attached.
std::function<TfrxPreviewWindow*(TfrxReport*)>& previewWindowMaker()
{
    static std::function<TfrxPreviewWindow*(TfrxReport*)> maker;
    return maker;
}

// Same pattern for progress windows: InternalOnProgressStart builds a window only when this holds
// a callable.
std::function<TfrxProgressWindow*()>& progressWindowMaker()
{
    static std::function<TfrxProgressWindow*()> maker;
    return maker;
}

// Holds the callback that SelectPrinter hands the print options' printer name to; left empty,
// SelectPrinter does nothing.
std::function<bool(const QString&)>& printerSelector()
{
    static std::function<bool(const QString&)> selector;
    return selector;
}

} // namespace

// Replaces any earlier selector; passing an empty function turns printer selection off again.
void frxSetPrinterSelector(std::function<bool(const QString& Name)> Selector) { printerSelector() = std::move(Selector); }

void frxSetPreviewWindowMaker(std::function<TfrxPreviewWindow*(TfrxReport*)> Maker)
{
    previewWindowMaker() = std::move(Maker);
}

void frxSetProgressWindowMaker(std::function<TfrxProgressWindow*()> Maker) { progressWindowMaker() = std::move(Maker); }

// ---------------------------------------------------------------- state

void TfrxReport::processMessages()
{
    // Guarded because processEvents needs an application object; without one, progress calls skip
    // event pumping and only run their callbacks.
    if (QCoreApplication::instance())
        QCoreApplication::processEvents();
}

// ---------------------------------------------------------------- values

bool TfrxReport::LookupValue(const QString& Name, Value& Result)
{
    // Reset first, so every false return leaves a null value rather than whatever the caller
    // passed in.
    Result = Value::null();
    TfrxDataSet* ds = nullptr;
    QString field;
    GetDatasetAndField(Name, ds, field);
    // Only a name that resolves to both a dataset and a non-empty field is read from data;
    // anything else falls through to system variables.
    if (ds && !field.isEmpty()) {
        Result = orv::report::toValue(ds->GetValue(field));
        // With ConvertNulls on, a null field becomes the neutral value of its type (0, empty
        // string or false); other field types keep the null.
        if (m_engineOptions->ConvertNulls() && Result.isNull()) {
            switch (ds->GetFieldType(field)) {
            case fftNumeric:
                Result = Value(0);
                break;
            case fftString:
                Result = Value(QString());
                break;
            case fftBoolean:
                Result = Value(false);
                break;
            }
        }
        // A field hit returns true even when the value stays null, so no later source can shadow a
        // data field.
        return true;
    }
    const TfrxCustomEngine* engine = m_engine.get();
    // The index of the first m_systemVariables entry matching Name under sameTextAZ, or -1; the
    // loop stops at the first match, so a duplicate name resolves to the lower index.
    int system = -1;
    for (int i = 0; i < m_systemVariables.size() && system < 0; ++i)
        if (orv::platform::sameTextAZ(m_systemVariables[i], Name))
            system = i;
    // Each index maps to one engine or preview-pages value; for example, index 3 gives CurPage +
    // 1, so zero-based page 0 reads as 1. A miss (-1) goes to the default and the lookup
    // continues.
    switch (system) {
    case 0:
        Result = Value::fromDate(engine->StartDate);
        return true;
    case 1:
        Result = Value::fromDate(engine->StartTime);
        return true;
    case 2:
        Result = Value(m_previewPages->GetLogicalPageNo());
        return true;
    case 3:
        Result = Value(m_previewPages->CurPage + 1);
        return true;
    case 4:
        Result = Value(m_previewPages->GetLogicalTotalPages());
        return true;
    case 5:
        Result = Value(engine->TotalPages);
        return true;
    case 6:
        Result = Value(engine->CurLine);
        return true;
    case 7:
        Result = Value(engine->CurLineThrough);
        return true;
    case 8:
        // Index 8 reads the global variable CopyName0 rather than engine state.
        Result = orv::report::toValue(frxGlobalVariables().GetVariable(QStringLiteral("CopyName0")));
        return true;
    default:
        break;
    }
    // Both callbacks may run, the old one first, and the new one can overwrite what it put in v;
    // only a valid QVariant counts as an answer, so a handler declines by leaving v untouched.
    if (OnGetValue || OnNewGetValue) {
        QVariant v;
        if (OnGetValue)
            OnGetValue(Name, v);
        if (OnNewGetValue)
            OnNewGetValue(this, Name, v);
        if (v.isValid()) {
            Result = orv::report::toValue(v);
            return true;
        }
    }
    QVariant stored;
    // Report variables come next; the lambda gives the variable list a way to evaluate expression
    // text through Calc.
    if (m_variables->LookupValue(
            Name, [this](const QString& expr) { return orv::report::toVariant(Calc(expr)); }, stored)) {
        Result = orv::report::toValue(stored);
        return true;
    }
    // Global variables are checked only after the report's own, so a report variable of the same
    // name hides the global one.
    if (frxGlobalVariables().IndexOf(Name) >= 0) {
        Result = orv::report::toValue(frxGlobalVariables().GetVariable(Name));
        return true;
    }
    // A variable or object of the report's own script; its routines are no values.
    if (TfsCustomVariable* item = m_script->FindLocal(Name)) {
        switch (item->ItemShape()) {
        case TfsCustomVariable::Shape::Procedure:
        case TfsCustomVariable::Shape::Method:
            // Result stays null here, as on the final return.
            return false;
        default:
            Result = item->GetValue();
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- events

void TfrxReport::DoBeforePrint(TfrxReportComponent* Obj)
{
    // The host callback runs before the component's own script event, and both run when both are
    // set.
    if (OnBeforePrint)
        OnBeforePrint(Obj);
    DoNotifyEvent(Obj, Obj->OnBeforePrint());
}

void TfrxReport::DoAfterPrint(TfrxReportComponent* Obj)
{
    if (OnAfterPrint)
        OnAfterPrint(Obj);
    DoNotifyEvent(Obj, Obj->OnAfterPrint());
}

void TfrxReport::DoPreviewClick(TfrxView* View, int Button, int Shift, bool& Modified, bool DBClick)
{
    // An empty event name means the view has no script handler for this kind of click.
    const QString event = DBClick ? View->OnPreviewDblClick() : View->OnPreviewClick();
    if (!event.isEmpty()) {
        // Modified travels as the fourth parameter so the script can change it; it is read back
        // from index 3 after the call.
        QVariantList params{QVariant::fromValue(static_cast<orv::platform::rtti::Object*>(View)), Button, Shift, Modified};
        DoParamEvent(event, params, true);
        Modified = params.value(3).toBool();
    }
    // The host callback runs after the script and sees Modified as the script left it.
    if (DBClick ? bool(OnDblClickObject) : bool(OnClickObject))
        (DBClick ? OnDblClickObject : OnClickObject)(View, Button, Shift, Modified);
}

std::unique_ptr<orv::platform::IniFile> TfrxReport::GetIniFile() const
{
    // Without an explicit ini file name, the file OrvantaReport.config in the user's generic
    // config location is used.
    QString name = m_iniFile;
    if (name.isEmpty())
        name = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
               QStringLiteral("/OrvantaReport.config");
    return std::make_unique<orv::platform::IniFile>(name);
}

void TfrxReport::SelectPrinter()
{
    if (printerSelector())
        printerSelector()(m_printOptions->Printer());
}

// ---------------------------------------------------------------- progress

bool TfrxReport::progressWindowWanted(TfrxProgressType ProgressType) const
{
    // A window always needs m_showProgress; while running it also needs old-style progress,
    // whereas exporting and printing do not. Example: showProgress on, old style off, ptRunning
    // gives false.
    return (m_oldStyleProgress || ProgressType != ptRunning) && m_showProgress;
}

void TfrxReport::InternalOnProgressStart(TfrxProgressType ProgressType)
{
    // In thread-safe mode, callbacks, window, preview updates and event pumping are all skipped;
    // Progress and ProgressStop carry the same guard, so start and stop stay balanced.
    if (m_engineOptions->EnableThreadSafe())
        return;
    if (OnProgressStart)
        OnProgressStart(this, ProgressType, 0);
    if (progressWindowWanted(ProgressType)) {
        // Any earlier window is dropped first; if no maker is set, m_progress stays empty and
        // InternalOnProgress writes no messages.
        m_progress.reset();
        if (progressWindowMaker()) {
            m_progress.reset(progressWindowMaker()());
            if (m_progress)
                m_progress->Execute(0, QString(), true, false);
        }
    }
    // The embedded preview only hears about the running phase, never about exporting or printing.
    if (m_preview && ProgressType == ptRunning)
        m_preview->InternalOnProgressStart(this, ProgressType, 0);
    processMessages();
}

void TfrxReport::InternalOnProgress(TfrxProgressType ProgressType, int Progress)
{
    if (m_engineOptions->EnableThreadSafe())
        return;
    if (OnProgress)
        OnProgress(this, ProgressType, Progress);
    if (progressWindowWanted(ProgressType) && m_progress) {
        QString name;
        switch (ProgressType) {
        case ptRunning:
            // FinalPass chooses between two resource strings, so the first pass of a run is
            // reported differently from the final one.
            name = m_engine->FinalPass ? QStringLiteral("prRunning") : QStringLiteral("prRunningFirst");
            break;
        case ptExporting:
            name = QStringLiteral("prExporting");
            break;
        case ptPrinting:
            name = QStringLiteral("prPrinting");
            break;
        }
        QString text = frxStringResources()->Get(name);
        // The resource text's %d takes the number; Progress 12 puts "12" where "%d" stood.
        text.replace(QStringLiteral("%d"), QString::number(Progress));
        m_progress->SetMessage(text);
        // Once the window reports Terminated, the report is marked terminated, so preparation can
        // stop early.
        if (m_progress->Terminated())
            SetTerminated(true);
    }
    if (m_preview && ProgressType == ptRunning)
        m_preview->InternalOnProgress(this, ProgressType, Progress - 1);
    processMessages();
}

void TfrxReport::InternalOnProgressStop(TfrxProgressType ProgressType)
{
    if (m_engineOptions->EnableThreadSafe())
        return;
    if (OnProgressStop)
        OnProgressStop(this, ProgressType, 0);
    // The window is destroyed under the same condition that created it in InternalOnProgressStart.
    if (progressWindowWanted(ProgressType))
        m_progress.reset();
    if (m_preview && ProgressType == ptRunning)
        m_preview->InternalOnProgressStop(this, ProgressType, 0);
    processMessages();
}

void TfrxReport::SetProgressMessage(const QString& Value, bool IsHint)
{
    if (m_engineOptions->EnableThreadSafe())
        return;
    // The progress window shows the message only in old-style mode while the engine runs; the
    // preview form gets it either way.
    if (m_oldStyleProgress && m_engine->Running && m_showProgress && m_progress)
        m_progress->SetMessage(Value);
    if (PreviewForm)
        PreviewForm->SetMessageText(Value, IsHint);
    processMessages();
}

// ---------------------------------------------------------------- preparation

bool TfrxReport::PrepareReport(bool ClearLastReport)
{
    if (ClearLastReport)
        m_previewPages->Clear();
    m_errors->Clear();
    SetTerminated(false);
    bool result = false;

    // Each dataset entry with no actual dataset adds an error naming it in place of %s; any such
    // error skips preparation entirely.
    for (int i = 0; i < m_dataSets->Count(); ++i)
        if (!m_dataSets->Items(i)->DataSet())
            m_errors->Add(frxStringResources()->Get(QStringLiteral("clDSNotExist")).replace(
                QStringLiteral("%s"), m_dataSets->Items(i)->DataSetName()));

    if (m_errors->isEmpty()) {
        // These three values are captured here to be restored after the layout is read back.
        const QString password = m_reportOptions->Password();
        const int splicingLine = m_printOptions->SplicingLine;
        const bool destroyForms = m_engineOptions->DestroyForms();
        // The layout is copied first and read back afterwards, so that whatever the
        // engine and scripts change while they run leaves the layout as it was.
        std::unique_ptr<QIODevice> copy;
        QString copyFile;
        // Memo lines that the copy would read back unchanged are not written into it.
        KeptMemoLines keptLines;
        if (destroyForms) {
            // The password is cleared while the copy is saved, and restored on both the failure
            // and the success path.
            m_reportOptions->SetPassword(QString());
            try {
                if (m_engineOptions->UseFileCache()) {
                    copyFile = frxTempFileNameIn(m_engineOptions->TempDir());
                    auto file = std::make_unique<QFile>(copyFile);
                    // Truncate keeps old file content out of the copy; a failed open throws into
                    // the catch below, which removes the file.
                    if (!file->open(QIODevice::ReadWrite | QIODevice::Truncate))
                        throw orv::platform::EFileError(
                            orv::platform::cannotOpenFile(copyFile, orv::platform::fileReason(*file)));
                    copy = std::move(file);
                } else {
                    auto buffer = std::make_unique<QBuffer>();
                    buffer->open(QIODevice::ReadWrite);
                    copy = std::move(buffer);
                }
                // Whatever stops the save, the memos get their lines back.
                struct GiveBack {
                    KeptMemoLines& kept;
                    ~GiveBack() { kept.PutBack(); }
                } giveBack{keptLines};
                keptLines.TakeFrom(*this);
                SaveToStream(*copy, true, false, false);
            } catch (const std::exception& e) {
                // A copy that cannot be made (a temporary folder that takes no file), or
                // that the disk did not take whole, is never read back over the layout:
                // the report is not prepared, and says why.
                m_reportOptions->SetPassword(password);
                copy.reset();
                if (!copyFile.isEmpty())
                    QFile::remove(copyFile);
                m_errors->Add(orv::report::exceptionText(e));
                ShowErrors();
                return false;
            }
            m_reportOptions->SetPassword(password);
        }
        try {
            if (OnBeginDoc)
                OnBeginDoc(this);
            // Only a script that prepares successfully leads to the compile callback, the main
            // statement block (run only when it has statements) and the engine run.
            if (PrepareScript()) {
                if (OnAfterScriptCompile)
                    OnAfterScriptCompile(this);
                if (m_script->Statement() && m_script->Statement()->Count() > 0)
                    m_script->Execute();
                bool ran = false;
                // A termination during the main block skips the engine; ran stays false and an
                // open preview form is closed.
                if (!m_terminated)
                    ran = m_engine->Run();
                if (ran) {
                    if (OnEndDoc)
                        OnEndDoc(this);
                    result = true;
                } else if (PreviewForm) {
                    PreviewForm->Close();
                }
            }
        } catch (const std::exception& e) {
            // Run errors are recorded instead of thrown, so the layout below is still read back.
            m_errors->Add(orv::report::exceptionText(e));
        }
        if (destroyForms) {
            // The error text is set aside before reloading and restored after, so the run's errors
            // outlive LoadFromStream.
            const QString kept = m_errors->Text();
            copy->seek(0);
            // Reloading is true only during LoadFromStream; it is reset before a load exception
            // propagates.
            Reloading = true;
            try {
                LoadFromStream(*copy);
            } catch (...) {
                Reloading = false;
                throw;
            }
            Reloading = false;
            // The memo lines kept out of the copy are handed back after the load.
            keptLines.GiveTo(*this);
            m_reportOptions->SetPassword(password);
            m_printOptions->SplicingLine = splicingLine;
            copy.reset();
            if (!copyFile.isEmpty())
                QFile::remove(copyFile);
            m_errors->SetText(kept);
        }
    }
    // An error from any step makes the result false, even after a successful engine run, and shows
    // the errors.
    if (!m_errors->isEmpty()) {
        result = false;
        ShowErrors();
    }
    return result;
}

void TfrxReport::ShowReport(bool ClearLastReport)
{
    if (ClearLastReport)
        m_previewPages->Clear();
    // Old-style progress prepares synchronously and opens the preview only when preparation
    // succeeds.
    if (m_oldStyleProgress) {
        if (PrepareReport(false))
            ShowPreparedReport();
        return;
    }
    // Otherwise a single-shot timer, created once and reused, starts preparation 50 ms later, so
    // the preview is shown before preparation begins.
    if (!m_timer) {
        m_timer = std::make_unique<QTimer>();
        m_timer->setSingleShot(true);
        m_timer->setInterval(50);
        // The result is dropped here; failures still reach the user through ShowErrors inside
        // PrepareReport.
        QObject::connect(m_timer.get(), &QTimer::timeout, [this] { PrepareReport(false); });
    }
    m_timer->start();
    ShowPreparedReport();
}

void TfrxReport::ShowPreparedReport()
{
    PreviewForm = nullptr;
    // An attached preview is reinitialised in place and no window is made.
    if (m_preview) {
        m_preview->Report = this;
        m_preview->PreviewPages = m_previewPages.get();
        m_preview->Init();
        return;
    }
    if (!previewWindowMaker())
        return;
    TfrxPreviewWindow* window = previewWindowMaker()(this);
    if (!window)
        return;
    PreviewForm = window;
    SetPreview(window->Preview());
    window->Init();
    if (OnPreview)
        OnPreview(this);
    if (m_previewOptions->Maximized())
        window->KeepDesignedPosition();
    // A modal window is owned here and destroyed when ShowModal returns; the report detaches only
    // if its preview is still that window's.
    if (m_previewOptions->Modal()) {
        std::unique_ptr<TfrxPreviewWindow> owned(window);
        window->ShowModal();
        if (m_preview == window->Preview())
            SetPreview(nullptr);
        PreviewForm = nullptr;
    } else {
        window->Show();
    }
}

// Print and Export both work on pages already prepared; neither of them prepares the report.
bool TfrxReport::Print() { return m_previewPages->Print(); }

bool TfrxReport::Export(TfrxCustomExportFilter* Filter) { return m_previewPages->Export(Filter); }

} // namespace orv::report
