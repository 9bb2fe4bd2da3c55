/*
 * Keeps the pages of a prepared report in one XML document. A "previewpages" section holds one
 * element per page; other sections hold the outline, anchors, logical page numbers, cut objects,
 * report settings, source pages, the alias dictionary and the picture cache. While the engine
 * runs, each template page is copied into a source page and every preview-visible object gets a
 * dictionary alias; an object added to a page is then written only as its difference from its
 * source copy. A page element named "page" plus a source index is rebuilt by starting from that
 * source page and reading each child's difference onto its source object's description. Drawing,
 * hit-testing, exporting and printing all go through that rebuild, helped by a page cache and a
 * bitmap cache. A full load reads into fresh state and checks the whole file, restoring the old
 * state if anything fails.
 */
#include "report/pages/previewpages.h"

#include "platform/core/canvas.h"
#include "platform/core/formats.h"
#include "platform/core/services.h"
#include "platform/core/systemreason.h"
#include "platform/core/text.h"
#include "platform/ui/services.h"
#include "report/base/errors.h"
#include "report/base/resources.h"
#include "report/base/serializer.h"
#include "report/base/utils.h"

#include <cmath>
#include "report/model/bands.h"
#include "report/model/pages.h"
#include "report/model/report.h"
#include "report/model/views.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <utility>

namespace orv::report {

using namespace orv::report;

namespace {

// These are the names of the root's sections. The code uses section() results without a null
// check, and Initialize calls section() only for its effect, so section() creates a missing
// section; Count and the loading code use Find instead so that reading never adds one.
const QString sPreviewPages = QStringLiteral("previewpages");
const QString sOutline = QStringLiteral("outline");
const QString sAnchors = QStringLiteral("anchors");
const QString sLogicalPageNumbers = QStringLiteral("logicalpagenumbers");
const QString sCutted = QStringLiteral("cutted");
const QString sReport = QStringLiteral("report");
const QString sSourcePages = QStringLiteral("sourcepages");
const QString sDictionary = QStringLiteral("dictionary");
const QString sPictureCache = QStringLiteral("picturecache");

// A whole number of a prepared-page attribute; anything else is a conversion error.
int toInt(const QString& s)
{
    int v = 0;
    // Any text tryStrToInt rejects throws ConvertError, so a damaged number in a prepared file
    // stops the read instead of turning into 0.
    if (!orv::platform::tryStrToInt(s, v))
        throw ConvertError(QStringLiteral("'%1' is not a valid integer value").arg(s));
    return v;
}

int intProp(const TfrxXMLItem* item, const QString& name, int fallback = 0)
{
    const QString v = item->Prop(name);
    // A missing or empty attribute gives the fallback, while a present but non-numeric one throws:
    // "" gives the fallback and "12a" throws.
    return v.isEmpty() ? fallback : toInt(v);
}

bool isWholePage(const TfrxXMLItem* item)
{
    // Pages written whole by ModifyPage or AddFrom carry their page class name and are rebuilt by
    // class; every other page element is named after its source page.
    return orv::platform::sameTextAZ(item->Name, QStringLiteral("TfrxReportPage")) ||
           orv::platform::sameTextAZ(item->Name, QStringLiteral("TfrxDMPPage"));
}

TfrxPrintDriver& printDriver()
{
    // There is one driver for the whole program; frxSetPrintDriver replaces it, and Print reports
    // that no printer exists while it is empty.
    static TfrxPrintDriver driver;
    return driver;
}

} // namespace

void frxSetPrintDriver(TfrxPrintDriver Driver) { printDriver() = std::move(Driver); }

// ---------------------------------------------------------------- dictionary

void TfrxDictionary::Add(const QString& Name, const QString& SourceName, TfrxComponent* Obj)
{
    // Lookups ignore case because the key is upper-cased. Adding an existing name points the index
    // at the new entry, while m_sources keeps both entries.
    m_index.insert(orv::platform::upperAZ(Name), int(m_sources.size()));
    m_sources.push_back({Name, SourceName, Obj});
}

QString TfrxDictionary::CreateUniqueName(const QString& Base) const
{
    auto used = [&](int n) { return m_index.contains(orv::platform::upperAZ(Base + QString::number(n))); };
    // Halving from 10000 looks for a used number, then the count goes up to the first free one.
    // With no "m" names, n falls to 1 and the result is "m1". With m1 to m5 used, halving stops at
    // 4 and the count gives "m6". The second loop makes sure the result is never a name already in
    // use.
    int n = 10000;
    while (n > 1 && !used(n))
        n /= 2;
    while (used(n))
        ++n;
    return Base + QString::number(n);
}

QString TfrxDictionary::AddUnique(const QString& Base, const QString& SourceName, TfrxComponent* Obj)
{
    const QString name = CreateUniqueName(Base);
    Add(name, SourceName, Obj);
    return name;
}

TfrxComponent* TfrxDictionary::GetObject(const QString& Name) const
{
    const auto it = m_index.constFind(orv::platform::upperAZ(Name));
    // An unknown alias gives nullptr. So does an alias loaded from a file whose object could not
    // be found.
    return it == m_index.constEnd() ? nullptr : m_sources[size_t(*it)].object;
}

QString TfrxDictionary::GetSourceName(const QString& Name) const
{
    const auto it = m_index.constFind(orv::platform::upperAZ(Name));
    // This returns the stored source name, such as "Page0.Memo1", which SaveToStream writes and
    // LoadFromStream parses back.
    return it == m_index.constEnd() ? QString() : m_sources[size_t(*it)].name;
}

void TfrxDictionary::Clear()
{
    m_sources.clear();
    m_index.clear();
}

QStringList TfrxDictionary::SortedNames() const
{
    QStringList names;
    for (const Source& s : m_sources)
        names << s.alias;
    // Sorting by compareTextAZ makes the saved dictionary's order independent of the order in
    // which aliases were added.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return orv::platform::compareTextAZ(a, b) < 0; });
    return names;
}

// ---------------------------------------------------------------- outline

ORV_RTTI_DEFINE(TfrxOutline, TfrxCustomOutline) {}

TfrxOutline::TfrxOutline(TfrxPreviewPages* APreviewPages) : TfrxCustomOutline(APreviewPages), m_pages(APreviewPages) {}

TfrxXMLItem* TfrxOutline::Root() const { return m_pages->section(sOutline); }

// Before any positioning there is no current item, so the count is 0.
int TfrxOutline::Count() const { return CurItem ? CurItem->Count() : 0; }

void TfrxOutline::AddItem(const QString& Text, int Top)
{
    if (!CurItem)
        LevelRoot();
    // The new item records the current page and top and becomes the current item, so the next
    // AddItem nests under it unless LevelUp or LevelRoot runs first.
    TfrxXMLItem* item = CurItem->Add(QStringLiteral("item"));
    item->SetProp(QStringLiteral("text"), Text);
    item->SetProp(QStringLiteral("page"), QString::number(m_pages->CurPage));
    item->SetProp(QStringLiteral("top"), QString::number(Top));
    CurItem = item;
}

void TfrxOutline::LevelDown(int Index)
{
    // An index out of range leaves the position where it was.
    if (CurItem && Index >= 0 && Index < CurItem->Count())
        CurItem = CurItem->Items(Index);
}

void TfrxOutline::LevelRoot() { CurItem = Root(); }

void TfrxOutline::LevelUp()
{
    // Going up stops at the outline's root and never leaves the section.
    if (CurItem && CurItem != Root() && CurItem->Parent())
        CurItem = CurItem->Parent();
}

void TfrxOutline::GetItem(int Index, QString& Text, int& Page, int& Top)
{
    if (!CurItem || Index < 0 || Index >= CurItem->Count())
        return;
    const TfrxXMLItem* item = CurItem->Items(Index);
    Text = item->Prop(QStringLiteral("text"));
    // A missing page or top attribute leaves the caller's value as it was, because that value is
    // passed as the fallback.
    Page = intProp(item, QStringLiteral("page"), Page);
    Top = intProp(item, QStringLiteral("top"), Top);
}

TfrxXMLItem* TfrxOutline::GetCurPosition()
{
    if (!CurItem || CurItem->Count() == 0)
        return nullptr;
    // This is the last child of the current item, the one added most recently at this level.
    return CurItem->Items(CurItem->Count() - 1);
}

void TfrxOutline::ShiftItems(TfrxXMLItem* From, int NewTop)
{
    if (!From || !From->Parent())
        return;
    TfrxXMLItem* parent = From->Parent();
    const int at = parent->IndexOf(From);
    // When From has no parent, or is its parent's last child, there is nothing after it to move.
    if (at < 0 || at + 1 >= parent->Count())
        return;
    // The shift is worked out so that the first following item lands at NewTop and the others keep
    // their distance. Following tops of 900 and 950 with NewTop 20 give a delta of -880, so they
    // become 20 and 70.
    const int delta = NewTop - intProp(parent->Items(at + 1), QStringLiteral("top"));
    std::function<void(TfrxXMLItem*)> shift = [&](TfrxXMLItem* item) {
        // Each following item and all its descendants move to the next page along with the content
        // they point at.
        item->SetProp(QStringLiteral("page"), QString::number(intProp(item, QStringLiteral("page")) + 1));
        item->SetProp(QStringLiteral("top"), QString::number(intProp(item, QStringLiteral("top")) + delta));
        for (int i = 0; i < item->Count(); ++i)
            shift(item->Items(i));
    };
    for (int i = at + 1; i < parent->Count(); ++i)
        shift(parent->Items(i));
}

// ---------------------------------------------------------------- prepared pages

TfrxPreviewPages::TfrxPreviewPages(TfrxReport* AReport)
    : TfrxCustomPreviewPages(AReport), m_xmlDoc(std::make_unique<TfrxXMLDocument>()),
      m_pictureCache(std::make_unique<TfrxPictureCache>())
{
    // The root is named before any section is added.
    m_xmlDoc->Root()->Name = QStringLiteral("preparedreport");
    SetOutline(std::make_unique<TfrxOutline>(this));
    // -1 means "no page yet"; the first AddPage raises it to 0.
    CurPage = -1;
}

TfrxPreviewPages::~TfrxPreviewPages() = default;

TfrxXMLItem* TfrxPreviewPages::section(const QString& Name) { return m_xmlDoc->Root()->FindItem(Name); }

TfrxXMLItem* TfrxPreviewPages::pagesItem() { return section(sPreviewPages); }

int TfrxPreviewPages::Count() const
{
    // Find is used instead of section so that counting never creates the pages section.
    const int at = m_xmlDoc->Root()->Find(sPreviewPages);
    return at < 0 ? 0 : m_xmlDoc->Root()->Items(at)->Count();
}

TfrxXMLItem* TfrxPreviewPages::currentPageItem()
{
    // There is no fallback: any code that writes to or reads the current page fails loudly while
    // CurPage is outside the pages. An element unloaded by the file cache is loaded again first.
    if (CurPage < 0 || CurPage >= Count())
        throw Error(QStringLiteral("The prepared report has no page %1").arg(CurPage + 1));
    TfrxXMLItem* item = pagesItem()->Items(CurPage);
    if (!item->Loaded)
        m_xmlDoc->LoadItem(item);
    return item;
}

bool TfrxPreviewPages::engineRunning() const { return Engine && Engine->Running; }

// 50 pages is the cache limit when no report is attached.
int TfrxPreviewPages::pagesInCache() const { return Report() ? Report()->PreviewOptions()->PagesInCache() : 50; }

void TfrxPreviewPages::clearCaches()
{
    // The cached pages are built from elements and source pages, so any change to either must drop
    // them. Unlike ClearPageCache, this does not release the elements.
    m_pageCache.clear();
    m_imageCache.clear();
    m_sourcePageTexts.clear();
}

void TfrxPreviewPages::ClearPageCache()
{
    // Each cached page's element is released as its page leaves the cache, so the file cache can
    // take the memory back.
    for (const CachedPage& c : m_pageCache)
        releaseElement(c.index);
    m_pageCache.clear();
}

void TfrxPreviewPages::releaseElement(int Index)
{
    // Elements are only unloaded when the report uses the file cache; otherwise they stay in
    // memory.
    if (!Report() || !Report()->EngineOptions()->UseFileCache() || Index < 0 || Index >= Count())
        return;
    // While the engine runs, an element read back may have changed since.
    TfrxXMLItem* element = pagesItem()->Items(Index);
    if (engineRunning())
        m_xmlDoc->UnloadItem(element);
    else
        m_xmlDoc->ReleaseItem(element);
}

void TfrxPreviewPages::Clear()
{
    // Every section, alias, source page and picture goes, and the counters go back to their
    // starting values, so the next run starts from "no page".
    clearCaches();
    m_descriptions.clear();
    m_sourcePages.clear();
    m_xmlDoc->Clear();
    m_dictionary.Clear();
    m_pictureCache->Clear();
    Outline()->CurItem = nullptr;
    CurPage = -1;
    m_xmlSize = 0;
    m_lastY = 0;
    m_logicalPageN = 0;
}

void TfrxPreviewPages::Initialize()
{
    TfrxReport* r = Report();
    // The picture cache takes these settings only while it holds no segment, so they must be set
    // before the run stores its first picture.
    m_pictureCache->SetUseFileCache(r->PreviewOptions()->PictureCacheInFile());
    m_pictureCache->SetTempDir(r->EngineOptions()->TempDir());
    m_xmlDoc->TempDir = r->EngineOptions()->TempDir();
    // Both sections are made here, before the run adds pages, so AddPage and IncLogicalPageNumber
    // find them.
    pagesItem();
    section(sLogicalPageNumbers);
    r->InternalOnProgressStart(ptRunning);
}

// ---------------------------------------------------------------- source pages

int TfrxPreviewPages::sourceIndexOf(const TfrxReportPage* TemplatePage) const
{
    // The search is linear and matches the template each source copy was made from; it returns -1
    // when the template was never added.
    for (size_t i = 0; i < m_sourcePages.size(); ++i)
        if (m_sourcePages[i]->FOriginalComponent == TemplatePage)
            return int(i);
    return -1;
}

void TfrxPreviewPages::describe(TfrxComponent* Copy)
{
    // A component marked csDefaultDiff is described only by its class name, so it is read back as
    // a fresh object of that class with all of its diff applied.
    if (Copy->frComponentStyle.contains(csDefaultDiff)) {
        Copy->SetBaseName(Copy->ClassName());
        return;
    }
    TfrxXMLSerializer serializer(nullptr);
    serializer.Owner = Copy->Page();
    // Every prepared memo carries its own text, so the description that each page read
    // starts from leaves the source's text out: a list memo holds every line of the
    // list, and reading it again for each page made a long list cost its square.
    auto* memo = dynamic_cast<TfrxCustomMemoView*>(Copy);
    if (!memo || memo->Memo()->Count() == 0) {
        // The written text becomes the object's BaseName, the description that descriptionOf turns
        // into each read's starting point.
        Copy->SetBaseName(serializer.WriteComponentStr(Copy));
        return;
    }
    // Set aside and put back as they are: joined and split again, the lines would only
    // come back in new strings, or split where one holds a break.
    TfrxWideStrings lines;
    lines.Swap(*memo->Memo());
    Copy->SetBaseName(serializer.WriteComponentStr(Copy));
    memo->Memo()->Swap(lines);
}

void TfrxPreviewPages::copySourceTree(TfrxComponent* Template, TfrxComponent* Copy, int SourceIndex)
{
    const QList<TfrxComponent*> children = Template->Objects();
    for (TfrxComponent* t : children) {
        // Objects not visible in the preview get no copy and no alias, and their children are
        // skipped too.
        if (!t->frComponentStyle.contains(csPreviewVisible)) {
            t->AddSourceObjects();
            continue;
        }
        // The copy is made through its class info with Copy as its owner; a result that is not a
        // component is skipped.
        auto* c = dynamic_cast<TfrxComponent*>(t->classInfo().create(Copy));
        if (!c)
            continue;
        auto* picture = dynamic_cast<TfrxPictureView*>(t);
        const bool stored = picture && picture->IsPictureStored();
        // The flag is cleared only while Assign runs and is put back after, including when Assign
        // throws, so the template is left as it was found.
        if (picture)
            picture->SetPictureStored(false);
        // A memo's lines are copied as they are rather than written out and read back:
        // a list memo holds every line of the list. They are set aside while the rest
        // is copied, and the copy shares their characters.
        auto* memoTemplate = dynamic_cast<TfrxCustomMemoView*>(t);
        TfrxWideStrings lines;
        if (memoTemplate)
            lines.Swap(*memoTemplate->Memo());
        try {
            c->Assign(t);
        } catch (...) {
            if (picture)
                picture->SetPictureStored(stored);
            if (memoTemplate)
                memoTemplate->Memo()->Swap(lines);
            throw;
        }
        if (picture)
            picture->SetPictureStored(stored);
        if (memoTemplate) {
            memoTemplate->Memo()->Swap(lines);
            // The template's lines are back in place before the copy takes them.
            dynamic_cast<TfrxCustomMemoView*>(c)->Memo()->Assign(memoTemplate->Memo());
        }
        c->SetName(t->Name());
        c->FOriginalComponent = t;
        // The links run both ways: addObject finds the source copy through the template's link,
        // and BandExists finds the template through the copy's.
        t->FOriginalComponent = c;
        if (auto* memo = dynamic_cast<TfrxCustomMemoView*>(c)) {
            // The source copy is cut from its data, since it only serves as the base for
            // differences.
            memo->SetDataSet(nullptr);
            memo->SetDataField(QString());
        }
        // Bands use the base "b"; any other object uses the lower-cased first letter of its
        // BaseName as it stands before describe sets it.
        const QString base = dynamic_cast<TfrxBand*>(c) ? QStringLiteral("b") : orv::platform::lowerAZ(c->BaseName().left(1));
        // The source name has the form "Page<index>.<name>", such as "Page0.Memo1", which
        // LoadFromStream parses to find the object again.
        const QString alias = m_dictionary.AddUnique(
            base, QStringLiteral("Page") + QString::number(SourceIndex) + u'.' + c->Name(), c);
        c->FAliasName = alias;
        // Both carry the alias, because addObject writes Obj->FAliasName as the element's name.
        t->FAliasName = alias;
        copySourceTree(t, c, SourceIndex);
        describe(c);
    }
}

void TfrxPreviewPages::AddSourcePage(TfrxReportPage* Page)
{
    auto* copy = dynamic_cast<TfrxReportPage*>(Page->classInfo().create(nullptr));
    if (!copy)
        return;
    // The copy is owned from this point, so an exception in Assign frees it.
    std::unique_ptr<TfrxReportPage> owned(copy);
    copy->Assign(Page);
    copy->SetName(Page->Name());
    copy->FOriginalComponent = Page;
    // The position in m_sourcePages is the number that AddPage puts into the names of page
    // elements through sourceIndexOf.
    const int index = int(m_sourcePages.size());
    m_sourcePages.push_back(std::move(owned));
    copySourceTree(Page, copy, index);
}

void TfrxPreviewPages::AddToSourcePage(TfrxComponent* Obj)
{
    // With no source page there is nowhere to put the object, and it gets no alias.
    if (m_sourcePages.empty())
        return;
    // An object added this way always goes to the most recently added source page.
    TfrxReportPage* page = m_sourcePages.back().get();
    auto* c = dynamic_cast<TfrxComponent*>(Obj->classInfo().create(page));
    if (!c)
        return;
    c->Assign(Obj);
    // The copy gets a unique name, because its source name "Page<n>.<name>" must find exactly one
    // object on that page.
    c->CreateUniqueName();
    const int index = int(m_sourcePages.size()) - 1;
    const QString alias = m_dictionary.AddUnique(
        orv::platform::lowerAZ(c->BaseName().left(1)), QStringLiteral("Page") + QString::number(index) + u'.' + c->Name(), c);
    describe(c);
    // The object now points at the copy as its source and carries its alias, so addObject writes
    // it as a difference.
    Obj->FOriginalComponent = c;
    Obj->FAliasName = alias;
    c->FAliasName = alias;
}

void TfrxPreviewPages::UpdatePageDimensions(TfrxReportPage* Page, double Width, double Height)
{
    if (m_sourcePages.empty())
        return;
    const int at = sourceIndexOf(Page);
    // A page that was never added as a source falls back on the last source page.
    TfrxReportPage* source = m_sourcePages[at >= 0 ? size_t(at) : m_sourcePages.size() - 1].get();
    // The parsed text of this source page is dropped, so readPage parses it again with the new
    // size.
    m_sourcePageTexts.remove(source);
    source->SetPaperSize(256);
    source->SetPaperWidth(Width / fr01cm);
    source->SetPaperHeight(Height / fr01cm);
}

// ---------------------------------------------------------------- pages and objects

void TfrxPreviewPages::AddPage(TfrxReportPage* Page)
{
    TfrxReport* r = Report();
    // With the file cache on, once the running size estimate passes MaxMemSize megabytes,
    // unloadable pages are unloaded from the next-to-last page backwards. The walk stops at the
    // first page already unloaded, since earlier rounds handled those. The last page stays loaded
    // because objects are still being added to it.
    if (r->EngineOptions()->UseFileCache() && m_xmlSize > qint64(r->EngineOptions()->MaxMemSize()) * 1048576) {
        TfrxXMLItem* pages = pagesItem();
        for (int i = pages->Count() - 2; i >= 0; --i) {
            TfrxXMLItem* item = pages->Items(i);
            if (!item->Loaded)
                break;
            if (item->Unloadable)
                m_xmlDoc->UnloadItem(item);
        }
        // The estimate restarts, so the next round comes after another MaxMemSize megabytes of
        // objects.
        m_xmlSize = 0;
    }
    ++CurPage;
    // With apWriteOver and an existing page ahead, AddPage only moves onto that page and keeps its
    // objects.
    if (CurPage < Count() && AddPageAction == apWriteOver)
        return;
    // The element is named "page" plus the source page's index; readPage reads that number back to
    // pick the source page.
    TfrxXMLItem* item = pagesItem()->Add(QStringLiteral("page") + QString::number(sourceIndexOf(Page)));
    // The first two pages are never marked unloadable, so they stay in memory.
    item->Unloadable = Count() > 2;
    r->InternalOnProgress(ptRunning, CurPage + 1);
    // Right after an add, the next ++CurPage reaches Count and adds again; apWriteOver only
    // matters once CurPage has been moved back.
    AddPageAction = apWriteOver;
    // A new page always goes at the end, so CurPage follows it there even if it pointed elsewhere
    // before.
    CurPage = Count() - 1;
    IncLogicalPageNumber();
}

void TfrxPreviewPages::addObject(TfrxXMLItem* Parent, TfrxComponent* Obj, bool WholePage)
{
    // Hidden objects, and objects not meant for the preview, are skipped with all their children.
    if (!Obj->Visible() || !Obj->frComponentStyle.contains(csPreviewVisible))
        return;
    TfrxXMLItem* item = Parent->Add();
    TfrxComponent* source = Obj->FOriginalComponent;
    // An object with no source, or on a page written whole, is stored by class name with its whole
    // state, and readObjects rebuilds it by class.
    if (!source || WholePage) {
        item->Name = Obj->ClassName();
        item->Text = Obj->AllDiff(nullptr);
    } else {
        item->Name = Obj->FAliasName;
        // In the first pass of a double pass the difference is taken with BaseDiff; otherwise
        // csDefaultDiff objects store AllDiff against the source and the rest store Diff.
        if (Engine && Engine->DoublePass() && !Engine->FinalPass)
            item->Text = Obj->BaseDiff(source);
        else if (Obj->frComponentStyle.contains(csDefaultDiff))
            item->Text = Obj->AllDiff(source);
        else
            item->Text = Obj->Diff(source);
    }
    // Built by appending, the text holds room it will never use; a list's pages carry
    // all its lines, so each page keeps only what it needs.
    item->Text.squeeze();
    // The estimate counts characters of name and text, plus the item's size and 16. An alias of 3
    // characters and a text of 200 add 219 plus sizeof(TfrxXMLItem).
    m_xmlSize += item->Name.size() + item->Text.size() + qint64(sizeof(TfrxXMLItem)) + 16;
    const QList<TfrxComponent*> children = Obj->Objects();
    for (TfrxComponent* c : children)
        addObject(item, c, WholePage);
}

void TfrxPreviewPages::AddObject(TfrxComponent* Obj)
{
    TfrxXMLItem* page = currentPageItem();
    // A page written whole passes that fact on, so every object added to it is written whole as
    // well.
    addObject(page, Obj, isWholePage(page));
}

void TfrxPreviewPages::AddPicture(TfrxPictureView* Picture) { m_pictureCache->AddPicture(Picture); }

// ---------------------------------------------------------------- passes and page numbers

void TfrxPreviewPages::BeginPass()
{
    // The last page before this pass, with its object count and the outline count, marks the point
    // that ClearFirstPassPages cuts back to. With no page yet, the index is -1 and the counts are
    // not needed.
    m_firstPageIndex = Count() - 1;
    if (m_firstPageIndex >= 0) {
        TfrxXMLItem* last = pagesItem()->Items(m_firstPageIndex);
        if (!last->Loaded)
            m_xmlDoc->LoadItem(last);
        m_firstObjectIndex = last->Count();
        m_firstOutlineIndex = section(sOutline)->Count();
    }
    ResetLogicalPageNumber();
}

void TfrxPreviewPages::ClearFirstPassPages()
{
    // With no page before the pass, everything made by the pass is cleared except anchors and
    // logical page numbers; the final pass reads both from the first one.
    if (m_firstPageIndex == -1) {
        TfrxXMLItem* root = m_xmlDoc->Root();
        for (int i = 0; i < root->Count(); ++i) {
            TfrxXMLItem* s = root->Items(i);
            if (!orv::platform::sameTextAZ(s->Name, sAnchors) && !orv::platform::sameTextAZ(s->Name, sLogicalPageNumbers))
                s->Clear();
        }
    } else {
        TfrxXMLItem* pages = pagesItem();
        TfrxXMLItem* first = pages->Items(m_firstPageIndex);
        if (!first->Loaded)
            m_xmlDoc->LoadItem(first);
        // Deleting an item takes it out of its parent, which is what ends each of these loops.
        while (first->Count() > m_firstObjectIndex)
            delete first->Items(first->Count() - 1);
        while (pages->Count() > m_firstPageIndex + 1)
            delete pages->Items(pages->Count() - 1);
        TfrxXMLItem* outline = section(sOutline);
        while (outline->Count() > m_firstOutlineIndex)
            delete outline->Items(outline->Count() - 1);
    }
    Outline()->CurItem = nullptr;
    ResetLogicalPageNumber();
    // CurPage goes back to the page before the pass, so the next AddPage adds right after it.
    CurPage = m_firstPageIndex;
    m_xmlSize = 0;
}

void TfrxPreviewPages::IncLogicalPageNumber()
{
    // In the final pass of a double pass the numbers from the first pass are kept as they are, so
    // that pass adds none.
    if (Engine && Engine->DoublePass() && Engine->FinalPass)
        return;
    ++m_logicalPageN;
    // One element is added per page in page order, so element i holds page i's number, which
    // GetLogicalPageNo reads by CurPage.
    section(sLogicalPageNumbers)->Add(QStringLiteral("page"))->SetProp(QStringLiteral("n"),
                                                                       QString::number(m_logicalPageN));
}

void TfrxPreviewPages::ResetLogicalPageNumber()
{
    if (Engine && Engine->DoublePass() && Engine->FinalPass)
        return;
    TfrxXMLItem* numbers = section(sLogicalPageNumbers);
    // The count reached is written as the total "t" of every page in this run, walking back to the
    // page numbered 1. With numbers 1,2,1,2,3 on pages 0 to 4 and a count of 3, pages 4, 3 and 2
    // get t=3 and the walk stops at page 2.
    for (int i = CurPage; i > m_firstPageIndex && i >= 0; --i) {
        if (i >= numbers->Count())
            continue;
        TfrxXMLItem* item = numbers->Items(i);
        item->SetProp(QStringLiteral("t"), QString::number(m_logicalPageN));
        if (item->Prop(QStringLiteral("n")) == u"1")
            break;
    }
    m_logicalPageN = 0;
}

int TfrxPreviewPages::GetLogicalPageNo()
{
    TfrxXMLItem* numbers = section(sLogicalPageNumbers);
    if (CurPage >= 0 && CurPage < numbers->Count())
        return intProp(numbers->Items(CurPage), QStringLiteral("n"));
    // Without a number element, the position counted from FirstPage is used instead.
    return CurPage - FirstPage + 1;
}

int TfrxPreviewPages::GetLogicalTotalPages()
{
    TfrxXMLItem* numbers = section(sLogicalPageNumbers);
    if (CurPage >= 0 && CurPage < numbers->Count())
        return intProp(numbers->Items(CurPage), QStringLiteral("t"));
    // Without a number element, the engine's total minus FirstPage is used, and 0 stands for the
    // engine's total when there is no engine.
    return (Engine ? Engine->TotalPages : 0) - FirstPage;
}

// ---------------------------------------------------------------- anchors

void TfrxPreviewPages::AddAnchor(const QString& Text)
{
    TfrxXMLItem* item = section(sAnchors)->Add(QStringLiteral("item"));
    item->SetProp(QStringLiteral("text"), Text);
    item->SetProp(QStringLiteral("page"), QString::number(CurPage));
    // The top is the engine's current Y rounded, or 0 when no engine is running.
    item->SetProp(QStringLiteral("top"), QString::number(Engine ? frxRound(Engine->CurY) : 0));
}

TfrxXMLItem* TfrxPreviewPages::FindAnchor(const QString& Text)
{
    TfrxXMLItem* anchors = section(sAnchors);
    // The search runs from the end, so when several anchors share a text the latest one wins; case
    // is ignored.
    for (int i = anchors->Count() - 1; i >= 0; --i)
        if (QString::compare(anchors->Items(i)->Prop(QStringLiteral("text")), Text, Qt::CaseInsensitive) == 0)
            return anchors->Items(i);
    return nullptr;
}

int TfrxPreviewPages::GetAnchorPage(const QString& Text)
{
    TfrxXMLItem* anchor = FindAnchor(Text);
    // The result is 1-based, and an unknown anchor gives page 1.
    return anchor ? intProp(anchor, QStringLiteral("page")) + 1 : 1;
}

// This is the index of the last anchor, or -1 when there is none; ShiftAnchors takes it as From.
int TfrxPreviewPages::GetAnchorCurPosition() { return section(sAnchors)->Count() - 1; }

void TfrxPreviewPages::ShiftAnchors(int From, int NewTop)
{
    TfrxXMLItem* anchors = section(sAnchors);
    if (From + 1 < 0 || From + 1 >= anchors->Count())
        return;
    // Every anchor after From moves to the next page, keeping its distance from the first one,
    // which lands at NewTop. Tops of 800 and 860 with NewTop 30 become 30 and 90.
    const int t = intProp(anchors->Items(From + 1), QStringLiteral("top"));
    for (int i = From + 1; i < anchors->Count(); ++i) {
        TfrxXMLItem* a = anchors->Items(i);
        a->SetProp(QStringLiteral("page"), QString::number(intProp(a, QStringLiteral("page")) + 1));
        a->SetProp(QStringLiteral("top"), QString::number(NewTop + intProp(a, QStringLiteral("top")) - t));
    }
}

// ---------------------------------------------------------------- moving objects

int TfrxPreviewPages::GetCurPosition() { return currentPageItem()->Count(); }

void TfrxPreviewPages::CutObjects(int APosition)
{
    TfrxXMLItem* page = currentPageItem();
    TfrxXMLItem* cut = section(sCutted);
    // AddItem moves the item into the cut section, which keeps the page's item at APosition
    // changing until the page is cut back to APosition objects. A negative position cuts nothing.
    while (APosition >= 0 && page->Count() > APosition)
        cut->AddItem(page->Items(APosition));
}

void TfrxPreviewPages::PasteObjects(long double X, long double Y)
{
    const int at = m_xmlDoc->Root()->Find(sCutted);
    // Without a cut section there is nothing to paste.
    if (at < 0)
        return;
    TfrxXMLItem* cut = m_xmlDoc->Root()->Items(at);
    if (cut->Count() > 0) {
        auto number = [](const TfrxXMLItem* item, const QString& name) -> long double {
            const QString v = item->Prop(name);
            return v.isEmpty() ? 0 : frxTextToFloat(v);
        };
        const TfrxXMLItem* first = cut->Items(0);
        // Pasted objects are shifted so that the first one lands at X, Y and the rest keep their
        // distance from it. With the first at l=10, t=500 and X=10, Y=40, an object at t=520 goes
        // to t=60. A missing l or t reads as 0.
        const long double dx = X - number(first, QStringLiteral("l"));
        const long double dy = Y - number(first, QStringLiteral("t"));
        TfrxXMLItem* page = currentPageItem();
        while (cut->Count() > 0) {
            TfrxXMLItem* item = cut->Items(0);
            item->SetProp(QStringLiteral("l"), orv::platform::floatToStr(number(item, QStringLiteral("l")) + dx));
            item->SetProp(QStringLiteral("t"), orv::platform::floatToStr(number(item, QStringLiteral("t")) + dy));
            page->AddItem(item);
        }
    }
    // The section goes even when it is empty, so the next CutObjects starts with a new one.
    delete cut;
}

bool TfrxPreviewPages::BandExists(TfrxBand* Band)
{
    TfrxXMLItem* page = currentPageItem();
    for (int i = 0; i < page->Count(); ++i) {
        // Each top-level item's alias leads to its source copy, and the copy's link leads back to
        // the template band.
        TfrxComponent* source = m_dictionary.GetObject(page->Items(i)->Name);
        if (!source)
            continue;
        if (source->FOriginalComponent == Band)
            return true;
        // A page footer counts as present if any page footer is on the page, whatever its
        // template; column footers work the same way.
        if (dynamic_cast<TfrxPageFooter*>(Band) && dynamic_cast<TfrxPageFooter*>(source))
            return true;
        if (dynamic_cast<TfrxColumnFooter*>(Band) && dynamic_cast<TfrxColumnFooter*>(source))
            return true;
    }
    return false;
}

long double TfrxPreviewPages::GetLastY(long double ColumnPosition)
{
    long double result = 0;
    TfrxXMLItem* page = currentPageItem();
    for (int i = 0; i < page->Count(); ++i) {
        const TfrxXMLItem* item = page->Items(i);
        auto* band = dynamic_cast<TfrxBand*>(m_dictionary.GetObject(item->Name));
        // Page footers and overlays never add to the used height.
        if (!band || dynamic_cast<TfrxPageFooter*>(band) || dynamic_cast<TfrxOverlay*>(band))
            continue;
        auto value = [&](const QString& name, double fallback) -> long double {
            const QString v = item->Prop(name);
            return v.isEmpty() ? fallback : frxTextToFloat(v);
        };
        // A missing attribute falls back on the source band's value, since the diff leaves out
        // values that match the source.
        const long double left = value(QStringLiteral("l"), band->Left());
        // With ColumnPosition 0 every band counts; otherwise only bands within 0.001 of that
        // column's left count, plus page headers and report titles. A band at t=100 with h=50
        // reaches 150.
        if (ColumnPosition == 0 || std::fabs(double(ColumnPosition - left)) < 0.001 ||
            dynamic_cast<TfrxPageHeader*>(band) || dynamic_cast<TfrxReportTitle*>(band)) {
            const long double bottom = value(QStringLiteral("t"), band->Top()) + value(QStringLiteral("h"), band->Height());
            result = std::max(result, bottom);
        }
    }
    // An empty page falls back on the Y carried over by AddFrom.
    if (result == 0 && m_lastY != 0)
        result = m_lastY;
    return result;
}

void TfrxPreviewPages::Finish()
{
    m_lastY = 0;
    clearCaches();
    for (auto& page : m_sourcePages)
        page->FOriginalComponent = nullptr;
    if (TfrxReport* r = Report())
        r->InternalOnProgressStop(ptRunning);
}

// ---------------------------------------------------------------- reading pages back

TfrxXMLDocument& TfrxPreviewPages::sourcePageText(TfrxReportPage* Source)
{
    auto it = m_sourcePageTexts.find(Source);
    if (it == m_sourcePageTexts.end()) {
        // The source page's text is parsed once and kept by page pointer; UpdatePageDimensions and
        // clearCaches drop the entry when it no longer matches.
        auto doc = std::make_shared<TfrxXMLDocument>();
        QBuffer buffer;
        buffer.setData(TfrxComponent::AssignText(Source));
        buffer.open(QIODevice::ReadOnly);
        doc->LoadFromStream(buffer);
        it = m_sourcePageTexts.insert(Source, std::move(doc));
    }
    return **it;
}

TfrxObjectDescription& TfrxPreviewPages::descriptionOf(const TfrxComponent* Source)
{
    // Kept by the source object, and made anew whenever its description is not the one
    // kept: a source object made since in the place of a freed one reads as its own.
    std::shared_ptr<TfrxObjectDescription>& d = m_descriptions[Source];
    const QString text = Source->BaseName();
    if (!d || d->text() != text)
        d = std::make_shared<TfrxObjectDescription>(text);
    return *d;
}

void TfrxPreviewPages::readObjects(TfrxXMLItem* Element, TfrxComponent* Parent, TfrxXMLSerializer& Serializer,
                                   std::vector<ReadObject>* Read)
{
    // An element unloaded by the file cache is loaded before its children are read.
    if (!Element->Loaded)
        m_xmlDoc->LoadItem(Element);
    for (int i = 0; i < Element->Count(); ++i) {
        TfrxXMLItem* child = Element->Items(i);
        TfrxComponent* obj = nullptr;
        if (TfrxComponent* source = m_dictionary.GetObject(child->Name)) {
            // A known alias is read as its diff applied on top of the source object's description,
            // and the object takes the source's name.
            obj = Serializer.ReadComponentStr(Parent, descriptionOf(source), child->Text, true);
            if (obj) {
                obj->SetName(source->Name());
                auto* picture = orv::platform::rtti::objectCast<TfrxPictureView>(obj);
                if (picture && picture->Picture()->IsEmpty())
                    m_pictureCache->GetPicture(picture);
            }
        } else {
            // A name that is no alias is taken as a class name, with the element's text as the
            // object's whole state.
            obj = Serializer.ReadComponentStr(Parent, child->Name + u' ' + child->Text, true);
        }
        if (!obj)
            throw EClassNotFound(QStringLiteral("Class %1 not found").arg(child->Name));
        obj->SetParent(Parent);
        if (Read) {
            // The child is loaded first, so the recorded child count is the real one. Records go
            // in the same depth-first order turnKeptPage walks later.
            if (!child->Loaded)
                m_xmlDoc->LoadItem(child);
            Read->push_back({child->Name, child->Text, child->Count(), obj, m_dictionary.GetObject(child->Name)});
        }
        readObjects(child, obj, Serializer, Read);
    }
}

TfrxReportPage* TfrxPreviewPages::buildPage(TfrxXMLItem* Element, bool Strict)
{
    std::unique_ptr<TfrxReportPage> built(readPage(Element, Strict));
    // A strict build also rejects any object whose position or size is not a finite number.
    if (Strict)
        for (TfrxComponent* c : built->AllObjects())
            if (!std::isfinite(c->Left()) || !std::isfinite(c->Top()) || !std::isfinite(c->Width()) ||
                !std::isfinite(c->Height()))
                throw TfrxInvalidXMLException();
    return built.release();
}

TfrxReportPage* TfrxPreviewPages::readPage(TfrxXMLItem* Element, bool Strict, std::vector<ReadObject>* Read)
{
    if (!Element->Loaded)
        m_xmlDoc->LoadItem(Element);
    TfrxXMLSerializer serializer(nullptr);
    serializer.OldFormat = m_xmlDoc->OldVersion();
    std::unique_ptr<TfrxReportPage> page;
    if (isWholePage(Element)) {
        const orv::platform::rtti::ClassInfo* cls = orv::platform::rtti::findClass(Element->Name);
        // A page written whole is rebuilt from the class named by the element; an unknown class
        // throws.
        page.reset(cls ? dynamic_cast<TfrxReportPage*>(cls->create(nullptr)) : nullptr);
        if (!page)
            throw EClassNotFound(QStringLiteral("Class %1 not found").arg(Element->Name));
        serializer.Owner = page.get();
        serializer.ReadRootComponent(page.get(), Element);
        if (Strict && !serializer.Errors.isEmpty())
            throw TfrxInvalidXMLException();
        return page.release();
    }
    if (!Element->Name.startsWith(QStringLiteral("page"), Qt::CaseInsensitive))
        throw EClassNotFound(QStringLiteral("Class %1 not found").arg(Element->Name));
    // Up to five characters after "page" are the source index, so "page12" selects source page 12;
    // a text that is not a number throws through toInt.
    const int n = toInt(Element->Name.mid(4, 5));
    if (n < 0 || n >= int(m_sourcePages.size()))
        throw Error(QStringLiteral("The prepared report has no source page %1").arg(n));
    TfrxReportPage* source = m_sourcePages[size_t(n)].get();
    page.reset(dynamic_cast<TfrxReportPage*>(source->classInfo().create(nullptr)));
    const TfrxXMLDocument& sourceText = sourcePageText(source);
    // The page starts as a copy of the parsed source page, and the element's objects are then read
    // onto it.
    page->AssignFromDocument(sourceText.Root(), sourceText.OldVersion());
    page->SetName(source->Name());
    serializer.Owner = page.get();
    readObjects(Element, page.get(), serializer, Read);
    if (Strict && !serializer.Errors.isEmpty())
        throw TfrxInvalidXMLException();
    return page.release();
}

namespace {

struct Attribute {
    // Both are views into the text they were cut from and must not outlive it.
    QStringView name, value;
};

// An attribute text cut into names and values exactly as the serializer reads it.
std::vector<Attribute> attributesOf(const QString& Text)
{
    std::vector<Attribute> out;
    forEachAttribute(Text, [&](QStringView name, QStringView value) { out.push_back({name, value}); });
    return out;
}

// The attributes that set one value each and nothing else: the position, the size and a
// memo's text. An object whose difference holds only these is turned into the next one
// by setting them again. The value each sets, as a bit; 0 for any other attribute.
constexpr unsigned kLeft = 1, kTop = 2, kWidth = 4, kHeight = 8, kMemoText = 16;
unsigned valueSetBy(QStringView Name, TfrxComponent* Obj)
{
    // Only single-letter names and "Text" can set one value: l, t, w and h map to the position and
    // size, and x, u and Text map to the text of a memo. "l" gives 1, and "Font.Size" gives 0.
    if (Name.size() == 1)
        switch (Name[0].unicode()) {
        case u'l':
            return kLeft;
        case u't':
            return kTop;
        case u'w':
            return kWidth;
        case u'h':
            return kHeight;
        case u'x':
        case u'u':
            return Obj->asMemo() ? kMemoText : 0;
        default:
            return 0;
        }
    return Name == u"Text" && Obj->asMemo() ? kMemoText : 0;
}

// The values that the attributes of a text set, or nullopt when one of them is not of
// that kind.
std::optional<unsigned> valuesSetBy(const std::vector<Attribute>& Attributes, TfrxComponent* Obj)
{
    unsigned values = 0;
    for (const Attribute& a : Attributes) {
        const unsigned v = valueSetBy(a.name, Obj);
        // A single attribute of any other kind makes the whole text unusable for a turn. An empty
        // list gives 0, a text that sets nothing.
        if (!v)
            return std::nullopt;
        // The bits are combined, so "l" and "t" together give 3.
        values |= v;
    }
    return values;
}

// Whether the export leaves the objects as they were read: aligned objects are moved
// when the page is read, highlighted memos take the highlight's font and memos with
// page macros get their text replaced.
bool exportLeavesAlone(const std::vector<TfrxPreviewPages::ReadObject>& Objects)
{
    // The first object that an export would change is enough to say no.
    for (const TfrxPreviewPages::ReadObject& r : Objects) {
        if (TfrxView* view = r.object->asView(); view && view->Align() != baNone)
            return false;
        if (TfrxCustomMemoView* memo = r.object->asMemo()) {
            if (memo->Highlight()->Active())
                return false;
            if (memo->AllowExpressions()) {
                const QString text = memo->Text();
                if (orv::platform::indexOfAZ(text, u"[TOTALPAGES#]") >= 0 || orv::platform::indexOfAZ(text, u"[COPYNAME#]") >= 0)
                    return false;
            }
        }
    }
    return true;
}

} // namespace

TfrxComponent* TfrxPreviewPages::KeptPages::baseOf(TfrxPreviewPages& Pages, const TfrxComponent* Source)
{
    // Each source gets one base object, read from its description with no diff and no parent, and
    // kept even when the read failed, so a failure is not tried again.
    auto it = bases.find(Source);
    if (it == bases.end()) {
        TfrxXMLSerializer serializer(nullptr);
        serializer.OldFormat = Pages.m_xmlDoc->OldVersion();
        std::unique_ptr<TfrxComponent> base(serializer.ReadComponentStr(nullptr, Pages.descriptionOf(Source), QString(), true));
        if (!serializer.Errors.isEmpty())
            base.reset();
        it = bases.emplace(Source, std::move(base)).first;
    }
    return it->second.get();
}

bool TfrxPreviewPages::turnKeptPage(TfrxXMLItem* Element, KeptPage& Kept, KeptPages& All)
{
    // The same objects in the same tree, each either with the same text or with one made
    // only of attributes that set one value. A value that the last page set and this one
    // does not comes back from the object as its source object's description makes it.
    struct Change {
        std::size_t object;
        const TfrxXMLItem* element;
        unsigned restore;
        TfrxComponent* base;
    };
    std::vector<Change> changed;
    std::size_t at = 0;
    const std::function<bool(TfrxXMLItem*)> same = [&](TfrxXMLItem* e) {
        for (int i = 0; i < e->Count(); ++i) {
            TfrxXMLItem* child = e->Items(i);
            if (!child->Loaded)
                m_xmlDoc->LoadItem(child);
            // A page with more objects than the kept one cannot be turned into it.
            if (at >= Kept.objects.size())
                return false;
            const std::size_t k = at++;
            const ReadObject& r = Kept.objects[k];
            // Alias and child count must match at every position, which keeps the tree shape the
            // same.
            if (r.name != child->Name || r.children != child->Count())
                return false;
            if (r.text != child->Text) {
                const std::optional<unsigned> was = valuesSetBy(attributesOf(r.text), r.object);
                const std::optional<unsigned> now = valuesSetBy(attributesOf(child->Text), r.object);
                if (!was || !now)
                    return false;
                // The values to restore are the ones the last page set and this one does not. With
                // was=l|t (3) and now=t (2), restore is 1, so the left comes back from the base
                // object.
                const unsigned restore = *was & ~*now;
                TfrxComponent* base = nullptr;
                if (restore) {
                    if (!r.source)
                        return false;
                    base = All.baseOf(*this, r.source);
                    // The base must be of the same class, since its values are copied straight
                    // onto the kept object.
                    if (!base || &base->classInfo() != &r.object->classInfo())
                        return false;
                }
                changed.push_back({k, child, restore, base});
            }
            // The walk is depth-first and takes children right after their parent, matching the
            // order in which readObjects recorded the kept objects.
            if (!same(child))
                return false;
        }
        return true;
    };
    if (!Element->Loaded)
        m_xmlDoc->LoadItem(Element);
    // Every kept object must be used as well, so a page with fewer objects fails too.
    if (!same(Element) || at != Kept.objects.size())
        return false;
    TfrxXMLSerializer serializer(nullptr);
    serializer.OldFormat = m_xmlDoc->OldVersion();
    serializer.Owner = Kept.page.get();
    for (const Change& c : changed) {
        ReadObject& r = Kept.objects[c.object];
        if (c.restore & kLeft)
            r.object->SetLeft(c.base->Left());
        if (c.restore & kTop)
            r.object->SetTop(c.base->Top());
        if (c.restore & kWidth)
            r.object->SetWidth(c.base->Width());
        if (c.restore & kHeight)
            r.object->SetHeight(c.base->Height());
        if (c.restore & kMemoText)
            r.object->asMemo()->Memo()->Assign(c.base->asMemo()->Memo());
        // The base values go back first and the new text is read after, so anything the new text
        // sets overrides them.
        serializer.XMLToObj(c.element->Text, r.object);
        // The stored text becomes this page's, so the next page is compared against it.
        r.text = c.element->Text;
    }
    // A value that did not read leaves, on a new object, the source object's one.
    if (!serializer.Errors.isEmpty())
        return false;
    // Export moves the page to its margins, so the position that reading gave is put back.
    Kept.page->SetLeft(Kept.left);
    Kept.page->SetTop(Kept.top);
    return true;
}

TfrxReportPage* TfrxPreviewPages::pageForExport(int Index, bool Keep, KeptPages& Kept)
{
    // Without keeping, export uses the shared page cache like drawing does.
    if (!Keep)
        return GetPage(Index);
    if (Count() == 0 || Index < 0 || Index >= Count())
        return nullptr;
    TfrxXMLItem* element = pagesItem()->Items(Index);
    if (!element->Loaded)
        m_xmlDoc->LoadItem(element);
    if (isWholePage(element)) {
        // A page written whole is built anew each time, and Export drops it after the page.
        Kept.single.reset(buildPage(element));
        Kept.single->AlignChildren();
        return Kept.single.get();
    }
    // Pages read from the same source page have elements of the same name.
    auto it = Kept.pages.find(element->Name);
    if (it != Kept.pages.end()) {
        KeptPage& k = it->second;
        // A page that turns, and still stays unchanged by the export, is reused as it is. One the
        // export would now change is handed over to Export to drop after use.
        if (turnKeptPage(element, k, Kept)) {
            if (exportLeavesAlone(k.objects))
                return k.page.get();
            Kept.single = std::move(k.page);
            Kept.pages.erase(it);
            return Kept.single.get();
        }
        // A page that cannot be turned is dropped and read again from scratch below.
        Kept.pages.erase(it);
    }
    KeptPage k;
    k.page.reset(readPage(element, false, &k.objects));
    // The position read is saved so turnKeptPage can put it back after export moves the page.
    k.left = k.page->Left();
    k.top = k.page->Top();
    k.page->AlignChildren();
    // A page the export would change is never kept, because its objects would no longer match what
    // they were read from.
    if (!exportLeavesAlone(k.objects)) {
        Kept.single = std::move(k.page);
        return Kept.single.get();
    }
    return (Kept.pages[element->Name] = std::move(k)).page.get();
}

TfrxReportPage* TfrxPreviewPages::GetPage(int Index)
{
    if (Count() == 0 || Index < 0 || Index >= Count())
        return nullptr;
    // While the engine runs the cache is skipped, since the elements may have changed since a page
    // was built. A hit is swapped with the front entry, which gives an approximate
    // most-recently-used order.
    if (!engineRunning()) {
        for (size_t i = 0; i < m_pageCache.size(); ++i)
            if (m_pageCache[i].index == Index) {
                std::swap(m_pageCache[0], m_pageCache[i]);
                return m_pageCache[0].page.get();
            }
    }
    std::unique_ptr<TfrxReportPage> page(buildPage(pagesItem()->Items(Index)));
    page->AlignChildren();
    // An older entry for the same index, possible while the engine runs, is dropped before the new
    // one goes in front.
    std::erase_if(m_pageCache, [&](const CachedPage& c) { return c.index == Index; });
    m_pageCache.insert(m_pageCache.begin(), CachedPage{Index, std::move(page)});
    const int limit = pagesInCache();
    // At least one page always stays. When the cache goes over its limit the back entry goes and
    // its element is released: with a limit of 50, adding the 51st page drops the entry at the
    // back.
    if (m_pageCache.size() > 1 && int(m_pageCache.size()) > limit) {
        const int dropped = m_pageCache.back().index;
        m_pageCache.pop_back();
        releaseElement(dropped);
    }
    return m_pageCache.front().page.get();
}

QPoint TfrxPreviewPages::GetPageSize(int Index)
{
    if (Count() == 0 || Index < 0 || Index >= Count())
        return QPoint(0, 0);
    TfrxXMLItem* element = pagesItem()->Items(Index);
    const TfrxReportPage* page = nullptr;
    if (isWholePage(element)) {
        // A page written whole has to be built to know its size.
        page = GetPage(Index);
    } else {
        bool ok = false;
        // Other pages take their size from the source page without being built; a bad name gives
        // (0,0) here instead of throwing.
        const int n = element->Name.mid(4, 5).toInt(&ok);
        if (ok && n >= 0 && n < int(m_sourcePages.size()))
            page = m_sourcePages[size_t(n)].get();
    }
    if (!page)
        return QPoint(0, 0);
    return QPoint(frxRound(page->Width()), frxRound(page->Height()));
}

// ---------------------------------------------------------------- drawing

void TfrxPreviewPages::drawDirect(int Index, orv::platform::Canvas* Canvas, long double ScaleX, long double ScaleY,
                                  long double OffsetX, long double OffsetY)
{
    TfrxReportPage* page = GetPage(Index);
    if (!page)
        return;
    // On a page with mirrored margins, every odd 0-based index, which is the second, fourth and so
    // on, draws with its left and right margins swapped.
    const bool mirror = page->MirrorMargins() && Index % 2 == 1;
    const double left = page->LeftMargin(), right = page->RightMargin();
    if (mirror) {
        page->SetLeftMargin(right);
        page->SetRightMargin(left);
    }
    // The margins are put back when the scope ends, even if drawing throws, because the page may
    // be a cached one that later calls use again.
    struct Restore {
        TfrxReportPage* page;
        bool mirror;
        double left, right;
        ~Restore()
        {
            if (mirror) {
                page->SetLeftMargin(left);
                page->SetRightMargin(right);
            }
        }
    } restore{page, mirror, left, right};
    const bool printer = Canvas->isPrinter();
    page->SetIsPrinting(printer);
    page->Draw(Canvas, double(ScaleX), double(ScaleY), double(OffsetX), double(OffsetY));
    // Objects are drawn shifted by the scaled margins; after a mirror swap, LeftMargin already
    // holds the old right margin.
    OffsetX += ScaleX * page->LeftMargin() * fr01cm;
    OffsetY += ScaleY * page->TopMargin() * fr01cm;
    const int total = Count();
    for (TfrxComponent* c : page->AllObjects()) {
        auto* view = dynamic_cast<TfrxView*>(c);
        // On a printer, views that are not printable are left out.
        if (!view || (printer && !view->Printable()))
            continue;
        view->SetIsPrinting(printer);
        if (auto* memo = dynamic_cast<TfrxCustomMemoView*>(view)) {
            // Memos get the page count and copy number, which their macros show.
            memo->TotalPages = total;
            memo->CopyNo = CopyNo;
        }
        view->Draw(Canvas, double(ScaleX), double(ScaleY), double(OffsetX), double(OffsetY));
    }
}

void TfrxPreviewPages::DrawPage(int Index, orv::platform::Canvas* Canvas, long double ScaleX, long double ScaleY,
                                long double OffsetX, long double OffsetY)
{
    if (!Canvas)
        return;
    // Printing, and drawing while the engine runs, always draw straight onto the canvas and never
    // use a bitmap.
    if (Canvas->isPrinter() || engineRunning()) {
        drawDirect(Index, Canvas, ScaleX, ScaleY, OffsetX, OffsetY);
        return;
    }
    // A new horizontal scale drops every bitmap, since they were all drawn at the old one.
    if (ScaleX != m_lastScale) {
        m_imageCache.clear();
        m_lastScale = ScaleX;
    }
    auto cached = std::find_if(m_imageCache.begin(), m_imageCache.end(),
                               [&](const CachedImage& c) { return c.index == Index; });
    if (cached != m_imageCache.end()) {
        // A hit is swapped with the front entry, which keeps recently drawn pages toward the
        // front.
        std::iter_swap(m_imageCache.begin(), cached);
    } else {
        TfrxReportPage* page = GetPage(Index);
        if (!page)
            return;
        // The bitmap is at least 1×1 pixel; at scale 1.5, a page 794 wide gives 1191 pixels.
        const int w = std::max(1, frxRound(ScaleX * page->Width())), h = std::max(1, frxRound(ScaleY * page->Height()));
        QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        {
            // The painter ends with this scope, so drawing is finished before the image is moved
            // into the cache.
            QPainter painter(&image);
            orv::platform::Canvas bitmapCanvas(&painter);
            drawDirect(Index, &bitmapCanvas, ScaleX, ScaleY, 0, 0);
        }
        m_imageCache.insert(m_imageCache.begin(), CachedImage{Index, std::move(image)});
        if (m_imageCache.size() > 1 && int(m_imageCache.size()) > pagesInCache())
            m_imageCache.pop_back();
    }
    const QImage& image = m_imageCache.front().image;
    // The bitmap is copied unscaled at the offset, since it was drawn at the requested scale.
    Canvas->drawBitmap(image, QRectF(0, 0, image.width(), image.height()),
                       QRectF(double(OffsetX), double(OffsetY), image.width(), image.height()), 1, true);
}

namespace {

// Only web and mail addresses leave the preview for the desktop: a report's link must
// never open a local file or a program, whatever the prepared pages say.
bool isWebAddress(const QString& url)
{
    const qsizetype colon = url.indexOf(u':');
    // A missing colon, or a colon at the very start, means there is no scheme.
    if (colon <= 0)
        return false;
    QString scheme = url.left(colon);
    // Only ASCII letters are lowered, so "HTTPS" becomes "https" and a non-ASCII scheme never
    // matches.
    for (QChar& c : scheme)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + 32);
    return scheme == u"http" || scheme == u"https" || scheme == u"mailto";
}

} // namespace

void TfrxPreviewPages::ObjectOver(int Index, int X, int Y, int Button, int Shift, long double Scale,
                                  long double OffsetX, long double OffsetY, bool Click, int& Cursor, bool DBClick)
{
    // No hit-testing happens while the engine is still adding pages.
    if (Index < 0 || Index >= Count() || engineRunning())
        return;
    TfrxReportPage* page = GetPage(Index);
    TfrxReport* report = Report();
    if (!page || !report)
        return;
    const bool mirror = page->MirrorMargins() && Index % 2 == 1;
    // The left offset uses the right margin on mirrored pages, as drawDirect does.
    OffsetX += (mirror ? page->RightMargin() : page->LeftMargin()) * fr01cm * Scale;
    OffsetY += page->TopMargin() * fr01cm * Scale;
    // Both status texts are cleared first, so one left from another object does not stay on
    // screen.
    report->SetProgressMessage(QString(), false);
    report->SetProgressMessage(QString(), true);
    TfrxCustomPreview* preview = report->Preview();
    const bool reportHints = preview && preview->UseReportHints;

    constexpr int crDefault = 0, crHandPoint = -21;
    TfrxGroupHeader* drill = nullptr;
    const QList<TfrxComponent*> objects = page->AllObjects();
    auto contains = [&](TfrxComponent* c) {
        // Each edge is rounded on its own and the right and bottom edges are not inside, matching
        // how the pixel area is drawn.
        const int l = frxRound(c->AbsLeft() * Scale) + frxRound(OffsetX);
        const int t = frxRound(c->AbsTop() * Scale) + frxRound(OffsetY);
        const int r = frxRound((c->AbsLeft() + c->Width()) * Scale) + frxRound(OffsetX);
        const int b = frxRound((c->AbsTop() + c->Height()) * Scale) + frxRound(OffsetY);
        return X >= l && X < r && Y >= t && Y < b;
    };
    // Objects are searched from last to first, so the topmost object drawn wins; the loop stops at
    // the first view hit.
    for (qsizetype i = objects.size() - 1; i >= 0; --i) {
        TfrxComponent* c = objects[i];
        if (auto* header = dynamic_cast<TfrxGroupHeader*>(c); header && header->DrillDown() && contains(c))
            drill = header;
        auto* view = dynamic_cast<TfrxView*>(c);
        if (!view)
            continue;
        if (!contains(view)) {
            // Views not under the pointer close any hint they may be showing.
            if (view->ShowHint() && reportHints)
                preview->HideHint();
            continue;
        }
        if (auto* header = dynamic_cast<TfrxGroupHeader*>(view->Parent()); header && header->DrillDown())
            drill = header;
        if (view->Cursor() != crDefault)
            Cursor = view->Cursor();
        if (!view->URL().isEmpty()) {
            report->SetProgressMessage(view->URL(), false);
            if (view->Cursor() == crDefault)
                Cursor = crHandPoint;
        }
        if (!view->Hint().isEmpty() && view->ShowHint() && reportHints) {
            // A hint splits at the first "|": "Total|Sum of rows" shows "Total" as the hint and
            // puts "Sum of rows" in the status.
            const qsizetype bar = view->Hint().indexOf(u'|');
            report->SetProgressMessage(bar >= 0 ? view->Hint().mid(bar + 1) : view->Hint(), true);
            const QRectF area(view->AbsLeft() * Scale + OffsetX, view->AbsTop() * Scale + OffsetY,
                              view->Width() * Scale, view->Height() * Scale);
            preview->ShowHint(area, bar >= 0 ? view->Hint().left(bar) : view->Hint());
        }
        // The mouse-over event fires on a plain move, and on a click only when a drill-down header
        // is involved.
        if ((!Click || drill) && report->OnMouseOverObject)
            report->OnMouseOverObject(view);
        if (Click) {
            const QString url = view->URL();
            // "@12" jumps to page 12, "#name" jumps to that anchor's page and top, and only web or
            // mail addresses go to the desktop shell; any other URL does nothing.
            if (url.startsWith(u'@')) {
                if (preview)
                    preview->SetPageNo(orv::platform::trimmed(url.mid(1)).toInt());
            } else if (url.startsWith(u'#')) {
                if (TfrxXMLItem* anchor = FindAnchor(url.mid(1)); anchor && preview)
                    preview->SetPosition(intProp(anchor, QStringLiteral("page")) + 1,
                                         intProp(anchor, QStringLiteral("top")));
            } else if (isWebAddress(url)) {
                orv::platform::ui::shell().open(url);
            }
            bool modified = false;
            report->DoPreviewClick(view, Button, Shift, modified, DBClick);
            // A click handler that changed the page has it written back into its element and
            // repainted.
            if (modified) {
                ModifyPage(Index, page);
                if (preview)
                    preview->Repaint();
            }
        }
        break;
    }
    if (drill) {
        Cursor = crHandPoint;
        // A left-button click toggles the header's name in the drill state, then the report is
        // prepared again.
        if (Click && Button == 0) {
            orv::report::StringList* state = report->DrillState();
            const int at = state->IndexOf(drill->DrillName());
            if (at >= 0)
                state->Delete(at);
            else
                state->Add(drill->DrillName());
            if (preview)
                preview->RefreshReport();
        }
    }
}

// ---------------------------------------------------------------- editing

void TfrxPreviewPages::AddEmptyPage(int Index)
{
    if (Count() == 0 || Index < 0 || Index >= Count())
        return;
    TfrxXMLItem* pages = pagesItem();
    // The new element has the same name but no children, so it reads back as its source page
    // alone, or as an empty page of that class.
    auto* item = new TfrxXMLItem(pages->Items(Index)->Name);
    pages->InsertItem(Index, item);
    // Every later page moves up one index, so the caches keyed by index no longer match.
    clearCaches();
}

void TfrxPreviewPages::DeletePage(int Index)
{
    // The last page is never deleted.
    if (Count() < 2 || Index < 0 || Index >= Count())
        return;
    delete pagesItem()->Items(Index);
    clearCaches();
}

void TfrxPreviewPages::ModifyPage(int Index, TfrxReportPage* Page)
{
    if (Index < 0 || Index >= Count() || !Page)
        return;
    TfrxXMLItem* element = pagesItem()->Items(Index);
    if (!element->Loaded)
        m_xmlDoc->LoadItem(element);
    // The page may be one of the cache's own: write it before the cache lets it go.
    element->Clear();
    element->Text.clear();
    TfrxXMLSerializer serializer(nullptr);
    serializer.Owner = Page;
    // The page is written whole, so reading it back never depends on aliases or source pages.
    serializer.WriteRootComponent(Page, true, element, false);
    // An edited page is never unloaded, since it exists nowhere else.
    element->Unloadable = false;
    clearCaches();
}

void TfrxPreviewPages::AddFrom(TfrxReport* Report)
{
    auto* other = dynamic_cast<TfrxPreviewPages*>(Report ? Report->PreviewPages() : nullptr);
    if (!other || other == this)
        return;
    const int offset = Count();
    for (int i = 0; i < other->Count(); ++i) {
        // Each page of the other report is built there and written here whole, because this
        // document's dictionary and source pages do not know the other report's aliases.
        TfrxReportPage* page = other->GetPage(i);
        if (!page)
            continue;
        TfrxXMLItem* element = pagesItem()->Add();
        TfrxXMLSerializer serializer(nullptr);
        serializer.Owner = page;
        serializer.WriteRootComponent(page, true, element, false);
        element->Unloadable = false;
    }
    TfrxXMLItem* theirAnchors = other->section(sAnchors);
    for (int i = 0; i < theirAnchors->Count(); ++i) {
        const TfrxXMLItem* a = theirAnchors->Items(i);
        TfrxXMLItem* copy = section(sAnchors)->Add(QStringLiteral("item"));
        // The attribute text is copied as it is, then the page is moved past the pages that were
        // already here.
        copy->Text = a->Text;
        copy->SetProp(QStringLiteral("page"), QString::number(intProp(a, QStringLiteral("page")) + offset));
    }
    std::function<void(const TfrxXMLItem*, TfrxXMLItem*)> copyOutline = [&](const TfrxXMLItem* from, TfrxXMLItem* to) {
        for (int i = 0; i < from->Count(); ++i) {
            const TfrxXMLItem* node = from->Items(i);
            TfrxXMLItem* copy = to->Add(QStringLiteral("item"));
            copy->Text = node->Text;
            // Outline entries are copied with their whole subtree, with every page number moved by
            // the same offset.
            copy->SetProp(QStringLiteral("page"), QString::number(intProp(node, QStringLiteral("page")) + offset));
            copyOutline(node, copy);
        }
    };
    copyOutline(other->section(sOutline), section(sOutline));
    if (other->Count() > 0) {
        // The other report's last page briefly becomes its current page so GetLastY can measure
        // it; the carried Y lets a page here continue below that page's content.
        const int saved = other->CurPage;
        other->CurPage = other->Count() - 1;
        m_lastY = other->GetLastY(0);
        other->CurPage = saved;
    }
    clearCaches();
}

// ---------------------------------------------------------------- storage

void TfrxPreviewPages::SaveToStream(QIODevice& Stream)
{
    TfrxReport* r = Report();
    TfrxXMLItem* report = section(sReport);
    report->Clear();
    // One element named by the report's class holds the report settings the file carries;
    // LoadFromStream applies its text back to the report.
    TfrxXMLItem* reportItem = report->Add(r ? r->ClassName() : QStringLiteral("TfrxReport"));
    if (r) {
        reportItem->SetProp(QStringLiteral("DotMatrixReport"), r->DotMatrixReport() ? QStringLiteral("1") : QStringLiteral("0"));
        reportItem->SetProp(QStringLiteral("PreviewOptions.OutlineVisible"),
                            r->PreviewOptions()->OutlineVisible() ? QStringLiteral("1") : QStringLiteral("0"));
        reportItem->SetProp(QStringLiteral("PreviewOptions.OutlineWidth"),
                            QString::number(r->PreviewOptions()->OutlineWidth()));
        reportItem->SetProp(QStringLiteral("ReportOptions.Name"), r->ReportOptions()->Name());
    }
    TfrxXMLItem* sources = section(sSourcePages);
    sources->Clear();
    for (const auto& page : m_sourcePages) {
        TfrxXMLSerializer serializer(nullptr);
        serializer.Owner = page.get();
        // Source pages are written whole on each save; loading reads them and then empties the
        // section.
        serializer.WriteRootComponent(page.get(), true, sources->Add(), false);
    }
    TfrxXMLItem* dictionary = section(sDictionary);
    dictionary->Clear();
    for (const QString& alias : m_dictionary.SortedNames())
        dictionary->Add(alias)->Text = QStringLiteral("name=\"") + m_dictionary.GetSourceName(alias) + u'"';
    m_pictureCache->SaveToXML(section(sPictureCache));
    m_xmlDoc->AutoIndent = false;
    m_xmlDoc->SaveToStream(Stream);
}

void TfrxPreviewPages::LoadFromStream(QIODevice& Stream, bool AllowPartialLoading)
{
    if (!AllowPartialLoading) {
        // Read into a fresh state and checked whole: a damaged file changes nothing, and
        // the pages shown before stay.
        auto oldDoc = std::exchange(m_xmlDoc, std::make_unique<TfrxXMLDocument>());
        // The fresh document keeps the root's name and the temp folder.
        m_xmlDoc->Root()->Name = oldDoc->Root()->Name;
        m_xmlDoc->TempDir = oldDoc->TempDir;
        auto oldPictures = std::exchange(m_pictureCache, std::make_unique<TfrxPictureCache>());
        TfrxDictionary oldDictionary = std::exchange(m_dictionary, TfrxDictionary());
        auto oldSources = std::exchange(m_sourcePages, {});
        // Parsed source texts are not kept for a restore, since they are made again when needed.
        m_sourcePageTexts.clear();
        auto oldPageCache = std::exchange(m_pageCache, {});
        auto oldImageCache = std::exchange(m_imageCache, {});
        TfrxXMLItem* oldOutlineItem = Outline()->CurItem;
        const int oldCurPage = CurPage;
        const bool oldPartial = m_allowPartialLoading;
        Outline()->CurItem = nullptr;
        m_allowPartialLoading = false;
        try {
            m_xmlDoc->LoadFromStream(Stream);
            // The null stream tells the other overload to skip clearing and reading, and to
            // rebuild from the document just read, with the whole-file check.
            LoadFromStream(std::unique_ptr<QIODevice>(), false);
        } catch (...) {
            m_xmlDoc = std::move(oldDoc);
            m_pictureCache = std::move(oldPictures);
            m_dictionary = std::move(oldDictionary);
            m_sourcePages = std::move(oldSources);
            m_pageCache = std::move(oldPageCache);
            m_imageCache = std::move(oldImageCache);
            Outline()->CurItem = oldOutlineItem;
            CurPage = oldCurPage;
            m_allowPartialLoading = oldPartial;
            // Any failure, whatever its kind, leaves the old state back in place and is reported
            // as invalid XML.
            throw TfrxInvalidXMLException();
        }
        m_xmlSize = 0;
        m_lastY = 0;
        m_logicalPageN = 0;
        return;
    }
    auto copy = std::make_unique<QBuffer>();
    // For partial loading the whole stream is copied into a buffer that is handed to the document,
    // which reads pages from it later.
    copy->setData(Stream.readAll());
    copy->open(QIODevice::ReadOnly);
    LoadFromStream(std::move(copy), true);
}

void TfrxPreviewPages::LoadFromStream(std::unique_ptr<QIODevice> Stream, bool AllowPartialLoading)
{
    if (Stream) {
        // With a stream, everything is cleared first; with none, the document is taken to be
        // already read.
        Clear();
        m_allowPartialLoading = AllowPartialLoading;
        m_xmlDoc->LoadFromStream(std::move(Stream), AllowPartialLoading);
    }
    TfrxXMLItem* root = m_xmlDoc->Root();
    auto existing = [&](const QString& name) -> TfrxXMLItem* {
        const int at = root->Find(name);
        return at < 0 ? nullptr : root->Items(at);
    };
    m_sourcePages.clear();
    m_sourcePageTexts.clear();
    if (TfrxXMLItem* sources = existing(sSourcePages)) {
        for (int i = 0; i < sources->Count(); ++i) {
            TfrxXMLItem* element = sources->Items(i);
            // Only a TfrxDMPPage is created through its class; every other element becomes a plain
            // TfrxReportPage.
            const orv::platform::rtti::ClassInfo* cls =
                orv::platform::sameTextAZ(element->Name, QStringLiteral("TfrxDMPPage")) ? orv::platform::rtti::findClass(element->Name) : nullptr;
            std::unique_ptr<TfrxReportPage> page(cls ? dynamic_cast<TfrxReportPage*>(cls->create(nullptr))
                                                     : new TfrxReportPage(nullptr));
            if (!page)
                page = std::make_unique<TfrxReportPage>(nullptr);
            TfrxXMLSerializer serializer(nullptr);
            serializer.Owner = page.get();
            serializer.OldFormat = m_xmlDoc->OldVersion();
            serializer.ReadRootComponent(page.get(), element);
            for (TfrxComponent* c : page->AllObjects()) {
                TfrxXMLSerializer describer(nullptr);
                describer.Owner = page.get();
                // Each object's written text becomes its BaseName, the description that pages read
                // from this file start from.
                c->SetBaseName(describer.WriteComponentStr(c));
            }
            m_sourcePages.push_back(std::move(page));
        }
        sources->Clear();
    }
    m_dictionary.Clear();
    if (TfrxXMLItem* dictionary = existing(sDictionary)) {
        for (int i = 0; i < dictionary->Count(); ++i) {
            const TfrxXMLItem* element = dictionary->Items(i);
            // The text `name="Page0.Memo1"` is 18 characters: the first 6 and the last one are
            // dropped, leaving "Page0.Memo1".
            const QString sourceName = element->Text.mid(6, element->Text.size() - 7);
            const qsizetype dot = sourceName.indexOf(u'.');
            TfrxComponent* obj = nullptr;
            if (sourceName.startsWith(QStringLiteral("Page")) && dot > 4) {
                const int n = toInt(sourceName.mid(4, dot - 4));
                // The object's name after the dot is taken up to 255 characters. An alias that
                // finds no object is kept with a null object, which checkWhole rejects.
                const QString name = sourceName.mid(dot + 1, 255);
                if (n >= 0 && n < int(m_sourcePages.size()))
                    obj = m_sourcePages[size_t(n)]->FindObject(name);
            }
            m_dictionary.Add(element->Name, sourceName, obj);
        }
    }
    if (TfrxXMLItem* pictures = existing(sPictureCache))
        m_pictureCache->LoadFromXML(pictures);
    else
        m_pictureCache->Clear();
    // After loading, the last page is the current one.
    CurPage = Count() - 1;
    if (!m_allowPartialLoading)
        checkWhole();
    // The report takes the file's settings only once the file has been read.
    TfrxReport* r = Report();
    if (TfrxXMLItem* report = existing(sReport); report && report->Count() > 0 && r) {
        TfrxXMLSerializer serializer(nullptr);
        serializer.Owner = r;
        serializer.XMLToObj(report->Items(0)->Text, r);
    }
}

void TfrxPreviewPages::checkWhole()
{
    // The first rule broken ends the whole check by throwing.
    const auto bad = [] { throw TfrxInvalidXMLException(); };
    // Every alias names an object of a source page.
    for (const QString& alias : m_dictionary.SortedNames())
        if (!m_dictionary.GetObject(alias))
            bad();
    // Every place (outline, anchors) lies on a page of the report.
    const int pages = Count();
    std::function<void(const TfrxXMLItem*)> places = [&](const TfrxXMLItem* item) {
        for (int i = 0; i < item->Count(); ++i) {
            const TfrxXMLItem* place = item->Items(i);
            // A missing page attribute reads as -1 and fails the check; top is read only so that a
            // non-numeric value throws.
            const int page = intProp(place, QStringLiteral("page"), -1);
            intProp(place, QStringLiteral("top"));
            if (page < 0 || page >= pages)
                bad();
            places(place);
        }
    };
    TfrxXMLItem* root = m_xmlDoc->Root();
    for (const QString& name : {sOutline, sAnchors})
        if (const int at = root->Find(name); at >= 0)
            places(root->Items(at));
    if (const int at = root->Find(sLogicalPageNumbers); at >= 0)
        for (int i = 0; i < root->Items(at)->Count(); ++i)
            intProp(root->Items(at)->Items(i), QStringLiteral("n"));
    // Every page is built once, as drawing it would: its source page, its objects'
    // aliases or classes and their numbers.
    for (int i = 0; i < pages; ++i) {
        TfrxXMLItem* element = pagesItem()->Items(i);
        std::function<void(const TfrxXMLItem*)> known = [&](const TfrxXMLItem* item) {
            for (int k = 0; k < item->Count(); ++k) {
                const TfrxXMLItem* child = item->Items(k);
                // Every object name must be a known alias or a registered class.
                if (!m_dictionary.GetObject(child->Name) && !orv::platform::rtti::findClass(child->Name))
                    bad();
                known(child);
            }
        };
        if (!element->Loaded)
            m_xmlDoc->LoadItem(element);
        known(element);
        // The strict build throws on serializer errors and on any position or size that is not
        // finite; the page itself is then thrown away.
        std::unique_ptr<TfrxReportPage> page(buildPage(element, true));
        if (!page)
            bad();
    }
}

bool TfrxPreviewPages::LoadFromFile(const QString& FileName, bool ExceptionIfNotFound)
{
    const bool exists = QFileInfo(FileName).isFile();
    // A missing file returns false without a try to open it, unless the caller asked for an error,
    // in which case the failed open throws.
    if (!exists && !ExceptionIfNotFound)
        return false;
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        throw orv::platform::EFileError(orv::platform::cannotOpenFile(FileName, orv::platform::fileReason(file)));
    LoadFromStream(file, false);
    return exists;
}

void TfrxPreviewPages::SaveToFile(const QString& FileName)
{
    saveFile(FileName, [this](QIODevice& f) { SaveToStream(f); });
}

// ---------------------------------------------------------------- output

bool TfrxPreviewPages::Print()
{
    TfrxReport* r = Report();
    // The terminated flag is cleared first, so an earlier stop does not end this print.
    if (r)
        r->SetTerminated(false);
    if (!printDriver()) {
        frxReportError(r, frxStringResources()->Get(QStringLiteral("clNoPrinters")));
        return false;
    }
    return printDriver()(this);
}

void TfrxPreviewPages::exportPage(TfrxCustomExportFilter* Filter, TfrxReportPage* page, int i, int total)
{
    // Each page the filter starts is also finished, and exportPage passes on the first error.
    Filter->StartPage(page, i);
    try {
        exportPageObjects(Filter, page, i, total);
    } catch (...) {
        // The page is closed also when an error ends it; the first error is the one told.
        try {
            Filter->FinishPage(page, i);
        } catch (...) {
        }
        throw;
    }
    Filter->FinishPage(page, i);
}

void TfrxPreviewPages::exportPageObjects(TfrxCustomExportFilter* Filter, TfrxReportPage* page, int i, int total)
{
    // Odd 0-based pages with mirrored margins use the right margin as the left.
    const bool mirror = page->MirrorMargins() && i % 2 == 1;
    const double left = (mirror ? page->RightMargin() : page->LeftMargin()) * fr01cm;
    const double top = page->TopMargin() * fr01cm;
    // The page is moved to its margins for the filter; turnKeptPage puts a kept page back before
    // it is exported again.
    page->SetLeft(left);
    page->SetTop(top);
    // The page's colour, frame and back picture go out first as one stretched picture covering the
    // area inside the margins.
    TfrxPictureView background(nullptr);
    background.SetName(QStringLiteral("_pagebackground"));
    background.SetColor(page->Color());
    background.SetFrame(page->Frame());
    background.SetPicture(page->BackPicture());
    background.SetStretched(true);
    background.SetKeepAspectRatio(false);
    background.SetBounds(left, top, page->Width() - (page->LeftMargin() + page->RightMargin()) * fr01cm,
                         page->Height() - (page->TopMargin() + page->BottomMargin()) * fr01cm);
    Filter->ExportObject(&background);
    const QList<TfrxComponent*> bands = page->Objects();
    // Only the page's top-level bands are exported, each followed by every object it holds.
    for (TfrxComponent* c : bands) {
        auto* band = c->asBand();
        if (!band)
            continue;
        if (Filter->SuppressPageHeadersFooters &&
            (dynamic_cast<TfrxPageHeader*>(band) || dynamic_cast<TfrxPageFooter*>(band)))
            continue;
        Filter->ExportObject(band);
        for (TfrxComponent* obj : band->AllObjects()) {
            // Memos take the highlight's font, the page total and a copy number of at least 1, and
            // their macros are expanded. These changes are why exportLeavesAlone refuses pages
            // that hold such memos.
            if (auto* memo = obj->asMemo()) {
                if (memo->Highlight()->Active())
                    memo->Font()->Assign(memo->Highlight()->Font());
                memo->TotalPages = total;
                memo->CopyNo = std::max(1, CopyNo);
                memo->ExtractMacros();
            }
            Filter->ExportObject(obj);
        }
    }
}

bool TfrxPreviewPages::ExportPage(TfrxCustomExportFilter* Filter, int Index)
{
    TfrxReportPage* page = GetPage(Index);
    if (!page)
        return false;
    exportPage(Filter, page, Index, Count());
    return true;
}

bool TfrxPreviewPages::Export(TfrxCustomExportFilter* Filter)
{
    TfrxReport* r = Report();
    if (!Filter || !r)
        return false;
    r->SetTerminated(false);
    Filter->SetCreationTime(orv::platform::nowDateTime());
    Filter->Report = r;
    // Closing the filter's dialog with anything but 1 cancels the export.
    if (Filter->ShowDialog() && Filter->ShowModal() != 1)
        return false;
    if (Filter->CurPage) {
        // Exporting only the current page uses the preview's page, or page 1 without a preview.
        const int current = r->Preview() ? CurPreviewPage : 1;
        Filter->PageNumbers = QString::number(current);
    }
    try {
        QStringList pages;
        // An empty list means every page.
        frxExpandPageNumbers(Filter->PageNumbers, pages, Count());
        if (Filter->OnBeginExport)
            Filter->OnBeginExport(Filter);
        if (!Filter->Start())
            return false;
        r->InternalOnProgressStart(ptExporting);
        try {
            // Cached pages are released before the loop, so exported pages are not kept next to
            // them.
            ClearPageCache();
            const int total = Count();
            // A filter that leaves the objects alone is given, for each source page, one
            // page turned into every next page read from it.
            const bool keep = Filter->LeavesObjectsAlone();
            KeptPages kept;
            // The loop ends as soon as the report is terminated.
            for (int i = 0; i < total && !r->Terminated(); ++i) {
                if (!pages.isEmpty() && !pages.contains(QString::number(i + 1)))
                    continue;
                TfrxReportPage* page = pageForExport(i, keep, kept);
                if (!page)
                    continue;
                r->InternalOnProgress(ptExporting, i + 1);
                exportPage(Filter, page, i, total);
                // After each page, every copy of it is dropped and its element released, so memory
                // stays at about one page.
                kept.single.reset();
                ClearPageCache();
                releaseElement(i);
            }
        } catch (...) {
            // On error, progress is stopped and the filter finished, ignoring any error from
            // Finish, before the first error goes on.
            r->InternalOnProgressStop(ptExporting);
            try {
                Filter->Finish();
            } catch (...) {
            }
            throw;
        }
        r->InternalOnProgressStop(ptExporting);
        Filter->Finish();
    } catch (const std::exception& e) {
        // A terminated report returns false without showing anything; any other error replaces the
        // report's error list and is shown.
        if (r->Terminated())
            return false;
        r->Errors()->Clear();
        r->Errors()->Add(exceptionText(e));
        frxReportError(r, frxStringResources()->Get(QStringLiteral("clErrors")) + QStringLiteral("\r\n") +
                              r->Errors()->Text());
        return false;
    }
    // A stop during the loop still counts as a failed export.
    return !r->Terminated();
}

} // namespace orv::report
