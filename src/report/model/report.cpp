/*
 * Sets up the report's settings groups and the report object that owns them. Each options class
 * registers its persisted properties and defaults and has a Clear and an Assign, which the report
 * uses to reset itself and to keep chosen settings across a load. The report builds its script,
 * expression cache, engine and preview pages, and links the engine and pages to each other. Saving
 * writes XML, then optionally encrypts and compresses it; loading undoes those layers in reverse,
 * keeps some of the caller's settings, and may ask for the template's password.
 */
#include "report/model/report.h"

#include "platform/core/services.h"
#include "platform/core/systemreason.h"
#include "platform/core/text.h"
#include "report/base/errors.h"
#include "report/base/resources.h"
#include "report/base/serializer.h"
#include "report/base/utils.h"
#include "report/engine/engine.h"
#include "report/model/startup.h"
#include "report/pages/previewpages.h"
#include "report/script/expressioncache.h"
#include "script/core/script.h"

#include <QBuffer>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

namespace orv::report {
using namespace orv::script;
} // namespace orv::report

namespace orv::report {

using namespace orv::report;

// ---------------------------------------------------------------- engine options

ORV_RTTI_DEFINE(TfrxEngineOptions, orv::platform::Persistent)
{
    using O = TfrxEngineOptions;
    // Each entry binds a persisted name to its getter and setter, and .def records the option's
    // default value.
    c.prop("ConvertNulls", &O::ConvertNulls, &O::SetConvertNulls).def(true);
    c.prop("DoublePass", &O::DoublePass, &O::SetDoublePass).def(false);
    c.prop("MaxMemSize", &O::MaxMemSize, &O::SetMaxMemSize).def(10);
    c.prop("PrintIfEmpty", &O::PrintIfEmpty, &O::SetPrintIfEmpty).def(true);
    c.prop("SilentMode", &O::SilentMode, &O::SetSilentMode).def(false);
    c.prop("NewSilentMode", &O::NewSilentMode, &O::SetNewSilentMode).def(simMessageBoxes);
    c.prop("TempDir", &O::TempDir, &O::SetTempDir);
    c.prop("UseFileCache", &O::UseFileCache, &O::SetUseFileCache).def(false);
    c.prop("IgnoreDevByZero", &O::IgnoreDevByZero, &O::SetIgnoreDevByZero).def(false);
}

// Only these three are reset. LoadFromStream keeps exactly these three from a loaded template and
// restores all the other engine options from before the load.
void TfrxEngineOptions::Clear()
{
    m_convertNulls = true;
    m_ignoreDevByZero = false;
    m_doublePass = false;
}

// Does nothing for a source of another class or for the object itself. LoadFromStream uses it to
// take a snapshot of the settings and put them back.
void TfrxEngineOptions::Assign(const orv::platform::Persistent* Source)
{
    const auto* o = dynamic_cast<const TfrxEngineOptions*>(Source);
    if (!o || o == this)
        return;
    m_convertNulls = o->m_convertNulls;
    m_doublePass = o->m_doublePass;
    m_maxMemSize = o->m_maxMemSize;
    m_printIfEmpty = o->m_printIfEmpty;
    m_newSilentMode = o->m_newSilentMode;
    m_tempDir = o->m_tempDir;
    m_useFileCache = o->m_useFileCache;
    m_ignoreDevByZero = o->m_ignoreDevByZero;
}

// ---------------------------------------------------------------- preview options

ORV_RTTI_DEFINE(TfrxPreviewOptions, orv::platform::Persistent)
{
    using O = TfrxPreviewOptions;
    // Preview settings are persisted the same way. Zoom and Buttons have no declared default.
    c.prop("AllowEdit", &O::AllowEdit, &O::SetAllowEdit).def(true);
    c.prop("Buttons", &O::Buttons, &O::SetButtons);
    c.prop("DoubleBuffered", &O::DoubleBuffered, &O::SetDoubleBuffered).def(true);
    c.prop("Maximized", &O::Maximized, &O::SetMaximized).def(true);
    c.prop("MDIChild", &O::MDIChild, &O::SetMDIChild).def(false);
    c.prop("Modal", &O::Modal, &O::SetModal).def(true);
    c.prop("OutlineExpand", &O::OutlineExpand, &O::SetOutlineExpand).def(true);
    c.prop("OutlineVisible", &O::OutlineVisible, &O::SetOutlineVisible).def(false);
    c.prop("OutlineWidth", &O::OutlineWidth, &O::SetOutlineWidth).def(120);
    c.prop("PagesInCache", &O::PagesInCache, &O::SetPagesInCache).def(50);
    c.prop("ThumbnailVisible", &O::ThumbnailVisible, &O::SetThumbnailVisible).def(false);
    c.prop("ShowCaptions", &O::ShowCaptions, &O::SetShowCaptions).def(false);
    c.prop("Zoom", &O::Zoom, &O::SetZoom);
    c.prop("ZoomMode", &O::ZoomMode, &O::SetZoomMode).def(zmDefault);
    c.prop("PictureCacheInFile", &O::PictureCacheInFile, &O::SetPictureCacheInFile).def(false);
}

// Resets the five preview settings that LoadFromStream takes from a template. The others are kept.
void TfrxPreviewOptions::Clear()
{
    m_outlineExpand = true;
    m_outlineVisible = false;
    m_outlineWidth = 120;
    m_pagesInCache = 50;
    m_thumbnailVisible = false;
}

// A copy assignment of the whole object, so every field is copied, unlike the field-by-field
// Assign of the other option classes.
void TfrxPreviewOptions::Assign(const orv::platform::Persistent* Source)
{
    if (const auto* o = dynamic_cast<const TfrxPreviewOptions*>(Source); o && o != this)
        *this = *o;
}

// ---------------------------------------------------------------- print options

ORV_RTTI_DEFINE(TfrxPrintOptions, orv::platform::Persistent)
{
    using O = TfrxPrintOptions;
    c.prop("Copies", &O::Copies, &O::SetCopies).def(1);
    c.prop("Collate", &O::Collate, &O::SetCollate).def(true);
    c.prop("PageNumbers", &O::PageNumbers, &O::SetPageNumbers);
    c.prop("Printer", &O::Printer, &O::SetPrinter);
    c.prop("PrintMode", &O::PrintMode, &O::SetPrintMode).def(pmDefault);
    c.prop("PrintOnSheet", &O::PrintOnSheet, &O::SetPrintOnSheet);
    c.prop("PrintPages", &O::PrintPages, &O::SetPrintPages).def(ppAll);
    c.prop("Reverse", &O::Reverse, &O::SetReverse).def(false);
    c.prop("ShowDialog", &O::ShowDialog, &O::SetShowDialog).def(true);
    // Registered but not stored, so this flag is never written with the template.
    c.prop("SwapPageSize", &O::SwapPageSize, &O::SetSwapPageSize).stored(false);
}

// The printer name comes from the string resources, so the default printer's name follows the
// loaded language strings.
void TfrxPrintOptions::Clear()
{
    m_copies = 1;
    m_collate = true;
    m_pageNumbers.clear();
    m_printer = frxStringResources()->Get(QStringLiteral("prDefault"));
    m_printMode = pmDefault;
    m_printOnSheet = 0;
    m_printPages = ppAll;
    m_reverse = false;
    m_showDialog = true;
    m_swapPageSize = false;
    PrnOutFileName.clear();
    Duplex = dmNone;
    // SplicingLine and PagesOnSheet are not registered properties, so only Clear and Assign set
    // them here.
    SplicingLine = 3;
    PagesOnSheet = 0;
}

// Copies the stored settings and SplicingLine. SwapPageSize, PrnOutFileName, Duplex and
// PagesOnSheet keep their current values.
void TfrxPrintOptions::Assign(const orv::platform::Persistent* Source)
{
    const auto* o = dynamic_cast<const TfrxPrintOptions*>(Source);
    if (!o || o == this)
        return;
    m_copies = o->m_copies;
    m_collate = o->m_collate;
    m_pageNumbers = o->m_pageNumbers;
    m_printer = o->m_printer;
    m_printMode = o->m_printMode;
    m_printOnSheet = o->m_printOnSheet;
    m_printPages = o->m_printPages;
    m_reverse = o->m_reverse;
    m_showDialog = o->m_showDialog;
    SplicingLine = o->SplicingLine;
}

// ---------------------------------------------------------------- report options

namespace {

// A function-local static that holds the one process-wide prompt. It stays empty until
// frxSetPasswordPrompt is called, and CheckPassword treats an empty prompt as a refusal.
std::function<bool(QString&)>& passwordPrompt()
{
    static std::function<bool(QString&)> prompt;
    return prompt;
}

// Templates keep the password with every character code lowered by 10.
QString shiftCodes(const QString& s, int by)
{
    // Each UTF-16 unit is shifted and wraps modulo 65536 through char16_t. This makes a shift of
    // -10 followed by one of +10 give back the original, for example code 97 saved as 87 and read
    // back as 97.
    QString out = s;
    for (QChar& c : out)
        c = QChar(char16_t(c.unicode() + by));
    return out;
}

} // namespace

// Replaces the prompt for every report. The prompt gets an empty string to fill and returns
// whether the user confirmed.
void frxSetPasswordPrompt(std::function<bool(QString& Password)> prompt) { passwordPrompt() = std::move(prompt); }

ORV_RTTI_DEFINE(TfrxReportOptions, orv::platform::Persistent)
{
    using O = TfrxReportOptions;
    c.prop("Author", &O::Author, &O::SetAuthor);
    c.prop("Compressed", &O::Compressed, &O::SetCompressed).def(false);
    // The two dates are typed as TDateTime so the serializer writes them as date-times.
    c.prop("CreateDate", &O::CreateDate, &O::SetCreateDate).type(QStringLiteral("TDateTime"));
    c.prop("Description", &O::Description, &O::SetDescription);
    c.prop("InitString", &O::InitString, &O::SetInitString);
    c.prop("Name", &O::Name, &O::SetName);
    c.prop("LastChange", &O::LastChange, &O::SetLastChange).type(QStringLiteral("TDateTime"));
    c.prop("Password", &O::Password, &O::SetPassword);
    c.prop("Picture", &O::Picture, &O::SetPicture);
    c.prop("VersionBuild", &O::VersionBuild, &O::SetVersionBuild);
    c.prop("VersionMajor", &O::VersionMajor, &O::SetVersionMajor);
    c.prop("VersionMinor", &O::VersionMinor, &O::SetVersionMinor);
    c.prop("VersionRelease", &O::VersionRelease, &O::SetVersionRelease);
    c.prop("IsFMXReport", &O::IsFMXReport, &O::SetIsFMXReport);
}

// Both the creation and last-change stamps start at the moment of construction.
TfrxReportOptions::TfrxReportOptions(TfrxReport* AReport)
    : m_report(AReport), m_description(std::make_unique<StringList>()), m_picture(std::make_unique<TfrxBitmap>())
{
    m_createDate = m_lastChange = orv::platform::nowDateTime();
}

TfrxReportOptions::~TfrxReportOptions() = default;

// When Info is set, the descriptive fields survive. This is what lets LoadFromStream in Info mode
// clear everything else and keep only those fields.
void TfrxReportOptions::Clear()
{
    if (!Info) {
        m_author.clear();
        m_compressed = false;
        m_createDate = m_lastChange = orv::platform::nowDateTime();
        m_description->Clear();
        m_picture->Clear();
        m_versionBuild.clear();
        m_versionMajor.clear();
        m_versionMinor.clear();
        m_versionRelease.clear();
    }
    m_initString.clear();
    m_name.clear();
    // The password and the remembered accepted password are always dropped, so a fresh template is
    // checked anew.
    m_password.clear();
    m_prevPassword.clear();
}

// m_prevPassword is not copied, so a copy asks for the password again.
void TfrxReportOptions::Assign(const orv::platform::Persistent* Source)
{
    const auto* o = dynamic_cast<const TfrxReportOptions*>(Source);
    if (!o || o == this)
        return;
    m_author = o->m_author;
    m_compressed = o->m_compressed;
    m_createDate = o->m_createDate;
    m_description->Assign(o->m_description.get());
    m_initString = o->m_initString;
    m_name = o->m_name;
    m_lastChange = o->m_lastChange;
    m_password = o->m_password;
    m_picture->Assign(o->m_picture.get());
    m_versionBuild = o->m_versionBuild;
    m_versionMajor = o->m_versionMajor;
    m_versionMinor = o->m_versionMinor;
    m_versionRelease = o->m_versionRelease;
}

// Accepts with no password, with the password already accepted once, or with HiddenPassword, which
// LoadFromStream sets before decrypting. Otherwise it needs an installed prompt that returns true
// with exactly the stored password. A match is remembered in m_prevPassword so later checks pass
// silently. A failure adds the error and shows the error list.
bool TfrxReportOptions::CheckPassword()
{
    if (m_password.isEmpty() || m_password == m_prevPassword || m_password == HiddenPassword)
        return true;
    QString entered;
    if (passwordPrompt() && passwordPrompt()(entered) && entered == m_password) {
        m_prevPassword = m_password;
        return true;
    }
    if (m_report) {
        m_report->Errors()->Add(frxStringResources()->Get(QStringLiteral("Invalid password")));
        m_report->ShowErrors();
    }
    return false;
}

// ---------------------------------------------------------------- report

ORV_RTTI_DEFINE(TfrxReport, TfrxComponent)
{
    using R = TfrxReport;
    // The report's own persisted properties. The event properties carry explicit type names for
    // the serializer.
    c.prop("Version", &R::Version, &R::SetVersion);
    c.prop("ParentReport", &R::ParentReport, &R::SetParentReport);
    c.prop("DataSet", &R::DataSet, &R::SetDataSet);
    c.prop("DataSetName", &R::DataSetName, &R::SetDataSetName);
    c.prop("DotMatrixReport", &R::DotMatrixReport, &R::SetDotMatrixReport);
    c.prop("EngineOptions", &R::EngineOptions, &R::SetEngineOptions);
    c.prop("IniFile", &R::IniFile, &R::SetIniFile);
    c.prop("OldStyleProgress", &R::OldStyleProgress, &R::SetOldStyleProgress).def(true);
    c.prop("PreviewOptions", &R::PreviewOptions, &R::SetPreviewOptions);
    c.prop("PrintOptions", &R::PrintOptions, &R::SetPrintOptions);
    c.prop("ReportOptions", &R::ReportOptions, &R::SetReportOptions);
    c.prop("ScriptLanguage", &R::ScriptLanguage, &R::SetScriptLanguage);
    c.prop("ScriptText", &R::ScriptText, &R::SetScriptText);
    c.prop("ShowProgress", &R::ShowProgress, &R::SetShowProgress).def(true);
    c.prop("StoreInDFM", &R::StoreInDFM, &R::SetStoreInDFM).def(true);
    c.prop("OnRunDialogs", &R::OnRunDialogs, &R::SetOnRunDialogs).type(QStringLiteral("TfrxRunDialogsEvent"));
    c.prop("OnStartReport", &R::OnStartReport, &R::SetOnStartReport).type(QStringLiteral("TfrxNotifyEvent"));
    c.prop("OnStopReport", &R::OnStopReport, &R::SetOnStopReport).type(QStringLiteral("TfrxNotifyEvent"));
    c.prop("OnReportPrint", &R::OnReportPrint, &R::SetOnReportPrint).type(QStringLiteral("TfrxNotifyEvent"));
}

// Every owned part is created before the body, so Clear can reset them at the end.
TfrxReport::TfrxReport(orv::platform::Component* AOwner)
    : TfrxComponent(AOwner), m_engineOptions(std::make_unique<TfrxEngineOptions>()),
      m_previewOptions(std::make_unique<TfrxPreviewOptions>()), m_printOptions(std::make_unique<TfrxPrintOptions>()),
      m_reportOptions(std::make_unique<TfrxReportOptions>(this)), m_scriptText(std::make_unique<StringList>()),
      m_errors(std::make_unique<StringList>(StringList::Dup::Ignore)), m_variables(std::make_unique<TfrxVariables>()),
      m_dataSets(std::make_unique<TfrxReportDataSets>(this)),
      m_enabledDataSets(std::make_unique<TfrxReportDataSets>(this)), m_styles(std::make_unique<TfrxStyles>(this)),
      m_drillState(std::make_unique<StringList>())
{
    // Runs before the script is created.
    frxInitializeReportEngine();
    m_script = std::make_unique<TfsScript>();
    m_script->SetExtendedCharset(true);
    m_script->AddRTTI();
    // The cache holds the script's raw pointer, which is why the destructor releases it
    // explicitly.
    m_expressionCache = std::make_unique<TfrxExpressionCache>(m_script.get());
    // Links the engine and the preview pages to each other.
    SetEngine(std::make_unique<TfrxEngine>(this), std::make_unique<TfrxPreviewPages>(this));
    Clear();
}

TfrxReport::~TfrxReport()
{
    // Detaching clears the preview's pointers back to this report before anything is freed.
    SetPreview(nullptr);
    // The layout goes first: its objects may still reach the report's parts.
    TfrxComponent::Clear();
    // Released after the layout, which may still reach it.
    m_parentReportObject.reset();
    // The generated functions name the report's script as their parent.
    m_expressionCache.reset();
}

void TfrxReport::rebuildSystemVariables()
{
    // Nine names, rebuilt on every Clear.
    m_systemVariables = {QStringLiteral("Date"),        QStringLiteral("Time"),  QStringLiteral("Page"),
                         QStringLiteral("Page#"),       QStringLiteral("TotalPages"), QStringLiteral("TotalPages#"),
                         QStringLiteral("Line"),        QStringLiteral("Line#"), QStringLiteral("CopyName#")};
}

void TfrxReport::Clear()
{
    // The parent template's objects go too: kept, they would stay in whatever layout is
    // read next.
    SetParentReport(QString());
    TfrxComponent::Clear();
    m_dataSets->Clear();
    m_variables->Clear();
    m_styles->Clear();
    m_engineOptions->Clear();
    m_previewOptions->Clear();
    m_printOptions->Clear();
    m_reportOptions->Clear();
    // Drops the main data set, so a cleared report refers to no data set.
    SetDataSet(nullptr);
    m_dotMatrixReport = false;
    m_scriptLanguage = QStringLiteral("VoriroVoreva");
    // The script starts as an empty begin/end block.
    m_scriptText->SetText(QStringLiteral("begin\r\n\r\nend."));
    rebuildSystemVariables();
    m_onRunDialogs.clear();
    m_onStartReport.clear();
    m_onStopReport.clear();
}

// The report takes ownership, and any previous engine and pages are destroyed. Each new part is
// pointed at the other, and a null part leaves the other pointing at null.
void TfrxReport::SetEngine(std::unique_ptr<TfrxCustomEngine> engine, std::unique_ptr<TfrxCustomPreviewPages> pages)
{
    m_engine = std::move(engine);
    m_previewPages = std::move(pages);
    if (m_engine)
        m_engine->PreviewPages = m_previewPages.get();
    if (m_previewPages)
        m_previewPages->Engine = m_engine.get();
}

// Always throws, so callers can treat the code after it as reachable only for valid input.
void TfrxReport::throwBrokenLayout(const QString& what)
{
    throw Error(QStringLiteral("The report layout is broken: %1").arg(what));
}

// Range- and type-checked: an index out of range or a non-page object throws Error instead of
// returning null.
TfrxPage* TfrxReport::GetPages(int Index) const
{
    if (Index < 0 || Index >= PagesCount())
        throwBrokenLayout(QStringLiteral("it has no page %1").arg(Index));
    auto* page = dynamic_cast<TfrxPage*>(Objects()[Index]);
    if (!page)
        throwBrokenLayout(QStringLiteral("object %1 is not a page").arg(Index));
    return page;
}

// Ensures the report has a data page and collects every dialog component onto it.
void TfrxReport::CheckDataPage()
{
    for (TfrxComponent* c : Objects())
        if (dynamic_cast<TfrxDataPage*>(c))
            return;
    auto* page = new TfrxDataPage(this);
    try {
        // If the name is taken and setting it throws, a unique name is generated instead.
        page->SetName(QStringLiteral("Data"));
    } catch (const std::exception&) {
        page->CreateUniqueName();
    }
    // To the front of the report's objects.
    while (Objects().first() != page) {
        TfrxComponent* other = Objects().first();
        other->SetParent(nullptr);
        other->SetParent(this);
    }
    // Dialog components get laid out in a row at top 20, with left positions 60, 124, 188 and so
    // on, in steps of 64. Those already on the data page keep their place.
    int x = 60;
    for (TfrxComponent* c : AllObjects()) {
        if (!dynamic_cast<TfrxDialogComponent*>(c) || c->Parent() == page)
            continue;
        c->SetParent(page);
        c->SetTop(20);
        c->SetLeft(x);
        x += 64;
    }
}

void TfrxReport::SetPreview(TfrxCustomPreview* Value)
{
    // Clears the old preview's back-pointers and PreviewForm, but only when detaching, not when
    // switching to another preview.
    if (m_preview && !Value) {
        m_preview->Report = nullptr;
        m_preview->PreviewPages = nullptr;
        PreviewForm = nullptr;
    }
    m_preview = Value;
    if (m_preview) {
        m_preview->Report = this;
        m_preview->PreviewPages = m_previewPages.get();
        // A preview that is being designed is linked but not initialised.
        if (!m_preview->IsDesigning())
            m_preview->Init();
    }
}

void TfrxReport::Notification(orv::platform::Component* AComponent, orv::platform::Operation op)
{
    // Only removals matter here: any reference to the freed component is dropped from both data
    // set lists and from the main data set.
    TfrxComponent::Notification(AComponent, op);
    if (op != orv::platform::Operation::Remove)
        return;
    // A component being freed is no longer of its own class: compare addresses only.
    m_dataSets->forget(AComponent);
    m_enabledDataSets->forget(AComponent);
    m_dataSet.forget(AComponent);
}

TfrxDataSet* TfrxReport::GetDataset(const QString& Alias) const
{
    // Returns null for an unknown alias and for an item without a data set.
    TfrxDataSetItem* item = m_dataSets->Find(Alias);
    return item ? item->DataSet() : nullptr;
}

QString TfrxReport::GetAlias(TfrxDataSet* DataSet) const
{
    if (!DataSet)
        return {};
    // Only data sets registered with this report show their user name. Others get the resource
    // string for "not included".
    if (m_dataSets->Find(DataSet))
        return DataSet->UserName();
    return frxStringResources()->Get(QStringLiteral("clDSNotIncl"));
}

// Splits Alias."Field" at the first dot that is followed by a quote, and drops the last character
// as the closing quote. For Orders."Total" the dot is at index 6 and the size is 14, so the field
// is mid(8, 5), which is Total. Without a dot-quote pair, the results stay null and empty.
void TfrxReport::GetDatasetAndField(const QString& ComplexName, TfrxDataSet*& Dataset, QString& Field) const
{
    Dataset = nullptr;
    Field.clear();
    for (qsizetype i = 0; i + 1 < ComplexName.size(); ++i) {
        if (ComplexName[i] == u'.' && ComplexName[i + 1] == u'"') {
            Dataset = GetDataset(ComplexName.left(i));
            Field = ComplexName.mid(i + 2, ComplexName.size() - i - 3);
            return;
        }
    }
}

void TfrxReport::GetDataSetList(StringList& List, bool OnlyDB) const
{
    List.Clear();
    for (int i = 0; i < m_dataSets->Count(); ++i) {
        TfrxDataSet* ds = m_dataSets->Items(i)->DataSet();
        // Skips items without a data set. With OnlyDB, user data sets are left out too.
        if (!ds || (OnlyDB && dynamic_cast<TfrxUserDataSet*>(ds)))
            continue;
        List.AddObject(ds->UserName(), ds);
    }
}

void TfrxReport::GetActiveDataSetList(StringList& List) const
{
    // The engine option chooses the global list over the data sets enabled for this report.
    if (m_engineOptions->UseGlobalDataSetList()) {
        ListGlobalDataSets(List);
        return;
    }
    List.Clear();
    for (int i = 0; i < m_enabledDataSets->Count(); ++i)
        if (TfrxDataSet* ds = m_enabledDataSets->Items(i)->DataSet())
            List.AddObject(ds->UserName(), ds);
}

// Silent when there are no errors. Otherwise shows a heading line followed by every collected
// error.
void TfrxReport::ShowErrors()
{
    if (m_errors->isEmpty())
        return;
    frxReportError(this, frxStringResources()->Get(QStringLiteral("clErrors")) + QStringLiteral("\r\n") +
                             m_errors->Text());
}

// Writes the layout as XML, then encrypts it if there is a password and a crypter class, then
// compresses it if Compressed is set and a compressor class exists. The Restore guard puts the
// password and preview back even when writing throws.
void TfrxReport::SaveToStream(QIODevice& Stream, bool SaveChildren, bool SaveDefaultValues, bool Streaming)
{
    const QString password = m_reportOptions->Password();
    // Marks the current password as already accepted in this session.
    m_reportOptions->SetPrevPassword(password);
    TfrxCustomPreview* preview = m_preview;
    // The preview is unlinked during the write.
    m_preview = nullptr;
    struct Restore {
        TfrxReport* r;
        QString password;
        TfrxCustomPreview* preview;
        ~Restore()
        {
            r->m_reportOptions->SetPassword(password);
            r->m_preview = preview;
        }
    } restore{this, password, preview};

    std::unique_ptr<orv::platform::rtti::Object> crypter;
    if (!password.isEmpty() && frxCrypterClass())
        crypter.reset(frxCrypterClass()->create(this));
    // Without a crypter, the password is written shifted down by 10, and loading shifts it back.
    if (!dynamic_cast<TfrxCustomCrypter*>(crypter.get()))
        m_reportOptions->SetPassword(shiftCodes(password, -10));
    std::unique_ptr<orv::platform::rtti::Object> compressor;
    if (m_reportOptions->Compressed() && frxCompressorClass())
        compressor.reset(frxCompressorClass()->create(this));
    auto* comp = dynamic_cast<TfrxCustomCompressor*>(compressor.get());
    auto* crypt = dynamic_cast<TfrxCustomCrypter*>(crypter.get());

    QBuffer plain;
    plain.open(QIODevice::ReadWrite);
    // Any later layer needs the XML in memory first. With no layers, it goes straight to the
    // caller's stream.
    QIODevice& target = (comp || crypt) ? static_cast<QIODevice&>(plain) : Stream;
    TfrxXMLSerializer serializer(&target);
    serializer.Owner = this;
    serializer.SerializeDefaultValues = SaveDefaultValues;
    serializer.WriteRootComponent(this, SaveChildren, nullptr, Streaming);
    if (!comp && !crypt)
        return;
    if (crypt) {
        plain.seek(0);
        crypt->CreateStream();
        crypt->Stream->write(plain.readAll());
        crypt->Stream->seek(0);
        QBuffer encrypted;
        encrypted.open(QIODevice::ReadWrite);
        // The key is the password in UTF-8. When compression follows, the encrypted bytes go to a
        // buffer that becomes the compressor's input.
        crypt->Crypt(comp ? encrypted : Stream, password.toUtf8());
        if (!comp)
            return;
        plain.buffer() = encrypted.buffer();
    }
    // Compression is the last layer, so its output is what reaches the stream.
    comp->Report = this;
    comp->CreateStream();
    comp->Stream->write(plain.buffer());
    comp->Stream->seek(0);
    comp->Compress(Stream);
}

// Peels off compression and then encryption, each only if a class is registered and the layer is
// recognised. An unrecognised layer rewinds to where it started, and a layer that throws ends the
// load with an error. The caller's settings are kept around the read.
void TfrxReport::LoadFromStream(QIODevice& Stream)
{
    m_errors->Clear();
    QIODevice* source = &Stream;
    std::unique_ptr<orv::platform::rtti::Object> compressor;
    if (frxCompressorClass()) {
        compressor.reset(frxCompressorClass()->create(this));
        if (auto* comp = dynamic_cast<TfrxCustomCompressor*>(compressor.get())) {
            comp->Report = this;
            const qint64 pos = Stream.pos();
            try {
                if (comp->Decompress(Stream) && comp->Stream) {
                    comp->Stream->seek(0);
                    source = comp->Stream.get();
                } else {
                    Stream.seek(pos);
                }
            } catch (const std::exception&) {
                m_errors->Add(frxStringResources()->Get(QStringLiteral("clDecompressError")));
                ShowErrors();
                return;
            }
        }
    }
    // Set before decrypting, so an encrypted template passes CheckPassword.
    m_reportOptions->SetPassword(m_reportOptions->HiddenPassword);
    bool encrypted = false;
    std::unique_ptr<orv::platform::rtti::Object> crypter;
    if (frxCrypterClass()) {
        crypter.reset(frxCrypterClass()->create(this));
        if (auto* crypt = dynamic_cast<TfrxCustomCrypter*>(crypter.get())) {
            const qint64 pos = source->pos();
            try {
                if (crypt->Decrypt(*source, m_reportOptions->HiddenPassword.toLatin1()) && crypt->Stream) {
                    crypt->Stream->seek(0);
                    source = crypt->Stream.get();
                    encrypted = true;
                } else {
                    source->seek(pos);
                }
            } catch (const std::exception&) {
                m_errors->Add(frxStringResources()->Get(QStringLiteral("clDecryptError")));
                ShowErrors();
                return;
            }
        }
    }

    // Snapshot of the settings a template must not override, restored after the read.
    TfrxEngineOptions engineOptions;
    engineOptions.Assign(m_engineOptions.get());
    TfrxPreviewOptions previewOptions;
    previewOptions.Assign(m_previewOptions.get());
    const QString iniFile = m_iniFile;
    TfrxCustomPreview* preview = m_preview;
    const bool oldStyleProgress = m_oldStyleProgress, showProgress = m_showProgress, storeInDFM = m_storeInDFM;

    try {
        const ConverterEvents& hooks = frxConverterEvents();
        // A converter hook may load the stream itself and return true. Otherwise the normal
        // component read runs. OnAfterLoad runs in either case.
        if (!(hooks.OnLoad && hooks.OnLoad(this, *source)))
            TfrxComponent::LoadFromStream(*source);
        if (hooks.OnAfterLoad)
            hooks.OnAfterLoad(this);
    } catch (const TfrxInvalidXMLException& e) {
        // Bad XML after decryption means the wrong key, so it is reported as an invalid password.
        m_errors->Add(encrypted ? frxStringResources()->Get(QStringLiteral("Invalid password")) : exceptionText(e));
    } catch (const std::exception& e) {
        m_errors->Add(exceptionText(e));
    }

    // Runs even after a failed read, so the report always ends with a data page.
    CheckDataPage();
    // Keeps the three engine options read from the template and restores every other engine option
    // to its value before the load.
    const bool convertNulls = m_engineOptions->ConvertNulls(), ignoreDevByZero = m_engineOptions->IgnoreDevByZero(),
               doublePass = m_engineOptions->DoublePass();
    m_engineOptions->Assign(&engineOptions);
    m_engineOptions->SetConvertNulls(convertNulls);
    m_engineOptions->SetIgnoreDevByZero(ignoreDevByZero);
    m_engineOptions->SetDoublePass(doublePass);
    // Keeps the five preview options read from the template and restores the rest.
    const bool outlineVisible = m_previewOptions->OutlineVisible(), outlineExpand = m_previewOptions->OutlineExpand(),
               thumbnailVisible = m_previewOptions->ThumbnailVisible();
    const int outlineWidth = m_previewOptions->OutlineWidth(), pagesInCache = m_previewOptions->PagesInCache();
    m_previewOptions->Assign(&previewOptions);
    m_previewOptions->SetOutlineVisible(outlineVisible);
    m_previewOptions->SetOutlineWidth(outlineWidth);
    m_previewOptions->SetOutlineExpand(outlineExpand);
    m_previewOptions->SetPagesInCache(pagesInCache);
    m_previewOptions->SetThumbnailVisible(thumbnailVisible);
    m_iniFile = iniFile;
    m_preview = preview;
    m_oldStyleProgress = oldStyleProgress;
    m_showProgress = showProgress;
    m_storeInDFM = storeInDFM;
    // An unencrypted template stores the password shifted down by 10. This undoes the shift.
    if (!encrypted)
        m_reportOptions->SetPassword(shiftCodes(m_reportOptions->Password(), 10));

    // With Info set, Clear keeps the descriptive report options and drops the layout.
    if (m_reportOptions->Info) {
        Clear();
        return;
    }
    // Asks for the password only on a first load in non-thread-safe mode of an unencrypted
    // template. A refusal clears the report.
    if (!Reloading && !m_engineOptions->EnableThreadSafe() && !encrypted && !m_reportOptions->CheckPassword()) {
        Clear();
        return;
    }
    ShowErrors();
}

// Always clears first. A missing file returns false unless ExceptionIfNotFound is set, in which
// case opening fails and throws EFileError. FileName is set only once the file is open.
bool TfrxReport::LoadFromFile(const QString& AFileName, bool ExceptionIfNotFound)
{
    Clear();
    FileName.clear();
    const bool exists = QFileInfo::exists(AFileName);
    if (!exists && !ExceptionIfNotFound)
        return false;
    QFile file(AFileName);
    if (!file.open(QIODevice::ReadOnly))
        throw orv::platform::EFileError(orv::platform::cannotOpenFile(AFileName, orv::platform::fileReason(file)));
    FileName = AFileName;
    LoadFromStream(file);
    return exists;
}

void TfrxReport::SaveToFile(const QString& AFileName)
{
    // A parent path with a drive letter, whose second character is a colon, is rewritten relative
    // to the folder the template is saved in.
    if (m_parentReport.size() > 1 && m_parentReport[1] == u':')
        m_parentReport = QFileInfo(AFileName).absoluteDir().relativeFilePath(m_parentReport);
    saveFile(AFileName, [this](QIODevice& f) { SaveToStream(f, true, false); });
}

void TfrxReport::DefineProperties(Filer& filer)
{
    // The design position is written only when non-zero, while the three collections below are
    // always written.
    filer.defineProperty(
        QStringLiteral("Left"), [this](PropertyReader& r) { m_designLeft = r.readInteger(); },
        [this](PropertyWriter& w) { w.writeInteger(m_designLeft); }, m_designLeft != 0);
    filer.defineProperty(
        QStringLiteral("Top"), [this](PropertyReader& r) { m_designTop = r.readInteger(); },
        [this](PropertyWriter& w) { w.writeInteger(m_designTop); }, m_designTop != 0);
    auto collection = [&](const char* name, CollectionBase& c) {
        filer.defineProperty(
            QString::fromLatin1(name), [this, &c](PropertyReader& r) { frxReadCollection(c, r, this); },
            [this, &c](PropertyWriter& w) { frxWriteCollection(c, w, this); }, true);
    };
    collection("Datasets", *m_dataSets);
    collection("Variables", *m_variables);
    collection("Style", *m_styles);
}

// While designing, this is the current directory with a trailing backslash. Otherwise it is the
// default folder.
QString TfrxReport::GetApplicationFolder() const { return IsDesigning() ? QDir::currentPath() + u'\\' : frxDefaultFolder(); }

QString TfrxReport::GetDescription() const { return frxStringResources()->Get(QStringLiteral("obReport")); }

} // namespace orv::report
