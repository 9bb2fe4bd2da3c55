// Preparing and finishing bands (events, data, stretching and shifting), splitting a band
// over pages, and keeping blocks of bands together.
#include "report/base/utils.h"
#include "report/engine/engine.h"
#include "report/model/bands.h"
#include "report/model/pages.h"
#include "report/model/report.h"
#include "report/pages/previewpages.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace orv::report {
using namespace orv::script;
} // namespace orv::report

namespace orv::report {

namespace {

// Sorting key of a position: two decimals, right-aligned in nine characters.
QString positionKey(double v) { return QStringLiteral("%1").arg(frxFloatToFixed(2, u'.', v), 9); }

TfrxReportComponent* asReportComponent(TfrxComponent* c) { return dynamic_cast<TfrxReportComponent*>(c); }

} // namespace

void TfrxEngine::doBeforePrint(TfrxReportComponent* Obj) { Report()->DoBeforePrint(Obj); }

void TfrxEngine::doAfterPrint(TfrxReportComponent* Obj) { Report()->DoAfterPrint(Obj); }

// ---------------------------------------------------------------- preparing and finishing

void TfrxEngine::PrepareBand(TfrxBand* Band)
{
    TfrxReport* report = Report();
    FCurBand = Band;
    BuildShiftLists(Band);
    if (Band != FVMasterBand) {
        report->CurObject = Band->Name();
        Band->BeforePrint();
        doBeforePrint(Band);
    }
    bool grown = false, inline_ = false;
    const QList<TfrxComponent*> objects = Band->Objects();
    for (int i = 0; i < objects.size(); ++i) {
        auto* obj = asReportComponent(objects[i]);
        if (!obj)
            continue;
        if (auto* sub = dynamic_cast<TfrxSubreport*>(obj); sub && sub->PrintOnParent())
            inline_ = true;
        if (!(Band == FVMasterBand && i >= Band->FOriginalObjectsCount)) {
            report->CurObject = obj->Name();
            obj->BeforePrint();
            if (Band->Visible()) {
                doBeforePrint(obj);
                if (obj->Visible()) {
                    obj->GetData();
                    report->DoNotifyEvent(obj, obj->OnAfterData());
                }
            }
        }
        auto* stretch = dynamic_cast<TfrxStretcheable*>(obj);
        if (Band->Visible() && obj->Visible() && stretch && stretch->StretchMode() != smDontStretch) {
            const double h = stretch->CalcHeight();
            if (h > stretch->Height()) {
                stretch->FShiftAmount = h - stretch->Height();
                stretch->SetHeight(h);
                grown = true;
            } else {
                stretch->FShiftAmount = 0;
            }
        }
    }
    if (!Band->Visible())
        return;
    if (grown)
        ShiftDependents(Band, 0);
    if (inline_)
        InlineSubreports(Band);
    double lowest = 0;
    for (TfrxComponent* c : Band->Objects())
        lowest = std::max(lowest, c->Top() + c->Height());
    if (Band->Stretched())
        Band->SetHeight(lowest);
    report->CurObject = Band->Name();
    report->DoNotifyEvent(Band, Band->OnAfterCalcHeight());
    for (TfrxComponent* c : Band->Objects())
        if (auto* stretch = dynamic_cast<TfrxStretcheable*>(c); stretch && stretch->StretchMode() == smMaxHeight)
            stretch->SetHeight(lowest - stretch->Top());
}

void TfrxEngine::FinishBand(TfrxBand* Band)
{
    TfrxReport* report = Report();
    const QList<TfrxComponent*> objects = Band->Objects();
    if (Band->Visible())
        for (TfrxComponent* c : objects)
            if (auto* obj = asReportComponent(c)) {
                report->CurObject = obj->Name();
                doAfterPrint(obj);
            }
    for (int i = 0; i < objects.size(); ++i) {
        if (Band == FVMasterBand && Band->FOriginalObjectsCount >= 0 && i >= Band->FOriginalObjectsCount)
            break;
        if (auto* obj = asReportComponent(objects[i]))
            obj->AfterPrint();
    }
    report->CurObject = Band->Name();
    doAfterPrint(Band);
    Band->AfterPrint();
    if (Band->FOriginalObjectsCount != -1) {
        while (Band->Objects().size() > Band->FOriginalObjectsCount)
            delete Band->Objects().last();
        Band->FOriginalObjectsCount = -1;
    }
}

// ---------------------------------------------------------------- shifting

void TfrxEngine::BuildShiftLists(TfrxBand* Band)
{
    if (!Band->FShiftChildren.isEmpty())
        return;
    struct Entry {
        TfrxComponent* obj;
        TfrxRectArea area;
        QString key;
        QList<TfrxComponent*>* children;
    };
    QList<TfrxComponent*> top; // the objects with nothing above them
    std::vector<Entry> list;
    for (TfrxComponent* c : Band->Objects()) {
        auto* rc = asReportComponent(c);
        if (!rc)
            continue;
        rc->FShiftChildren.clear();
        list.push_back({c, TfrxRectArea(c), positionKey(c->Top()), &rc->FShiftChildren});
    }
    std::stable_sort(list.begin(), list.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    // A stand-in for the band's top edge: as wide as the band, just above it.
    const double left = Band->AbsLeft(), topY = Band->AbsTop() - 2;
    list.insert(list.begin(), Entry{nullptr, TfrxRectArea(left, topY, left + Band->Width(), topY + 1), QString(), &top});
    for (size_t a = 0; a < list.size(); ++a)
        for (size_t b = a + 1; b < list.size(); ++b) {
            const TfrxRectArea& A = list[a].area;
            const TfrxRectArea& B = list[b].area;
            if (A.InterceptsY(B) || !(A.Y < B.Y) || !A.InterceptsX(B))
                continue;
            const std::unique_ptr<TfrxRectArea> shared = A.InterceptX(B);
            bool direct = true;
            for (size_t m = a + 1; m < b && direct; ++m) {
                const TfrxRectArea& M = list[m].area;
                if (!M.InterceptsY(A) && !M.InterceptsY(B) && shared && M.InterceptsX(*shared))
                    direct = false;
            }
            if (direct)
                list[a].children->append(list[b].obj);
        }
    Band->FShiftChildren = top;
}

void TfrxEngine::ShiftDependents(TfrxComponent* Parent, double Amount)
{
    auto* root = asReportComponent(Parent);
    if (!root)
        return;
    // Every object below the parent, each after all the objects it lies under: an object
    // under two that grew side by side is reached through both, and is moved once, by
    // the larger of the two shifts, not by their sum.
    std::vector<TfrxReportComponent*> order;
    QHash<TfrxReportComponent*, QList<TfrxComponent*>> above;
    {
        QSet<TfrxReportComponent*> seen;
        std::vector<std::pair<TfrxReportComponent*, qsizetype>> stack{{root, 0}};
        seen.insert(root);
        while (!stack.empty()) {
            auto& [node, next] = stack.back();
            if (next == node->FShiftChildren.size()) {
                order.push_back(node);
                stack.pop_back();
                continue;
            }
            TfrxComponent* c = node->FShiftChildren[next++];
            auto* child = asReportComponent(c);
            if (!child)
                continue;
            above[child] << node;
            if (!seen.contains(child)) {
                seen.insert(child);
                stack.push_back({child, 0});
            }
        }
        std::reverse(order.begin(), order.end());
    }
    // What each object hands on to the objects under it: how far it moved (or would have
    // moved, when it stays) plus how much it grew.
    QHash<TfrxReportComponent*, double> handed;
    handed.insert(root, Amount);
    for (TfrxReportComponent* child : order) {
        if (child == root)
            continue;
        double amount = 0;
        double bottom = -std::numeric_limits<double>::infinity();
        for (TfrxComponent* p : above.value(child)) {
            amount = std::max(amount, handed.value(asReportComponent(p)));
            if (!dynamic_cast<TfrxBand*>(p))
                bottom = std::max(bottom, p->Top() + p->Height());
        }
        auto* view = dynamic_cast<TfrxView*>(child);
        double carried = amount;
        switch (view ? view->ShiftMode() : smAlways) {
        case smAlways:
            child->SetTop(child->Top() + amount);
            break;
        case smWhenOverlapped:
            carried = 0;
            if (bottom > child->Top()) {
                carried = bottom - child->Top();
                child->SetTop(bottom);
            }
            break;
        case smDontShift:
            break;
        }
        handed.insert(child, carried + child->FShiftAmount);
        child->FShiftAmount = 0;
    }
}

// ---------------------------------------------------------------- splitting

void TfrxEngine::FitPartHeight(TfrxBand* Band, bool Last)
{
    Band->SetHeight(0);
    double h = 0;
    for (TfrxComponent* c : Band->Objects())
        h = std::max(h, c->Top() + c->Height());
    Band->SetHeight(h);
    if (!Last)
        return;
    for (TfrxComponent* c : Band->Objects()) {
        if (auto* view = dynamic_cast<TfrxView*>(c); view && view->Align() == baBottom)
            c->SetTop(Band->Height() - c->Height());
        if (auto* stretch = dynamic_cast<TfrxStretcheable*>(c); stretch && stretch->StretchMode() == smMaxHeight)
            stretch->SetHeight(Band->Height() - stretch->Top());
    }
}

namespace {

// One object of a band being split. Its top is measured down the band as if the parts
// were laid end to end: each part covers the next stretch of that length, as long as the
// room it had.
struct SplitPiece {
    TfrxComponent* obj;
    TfrxStretcheable* s; // null: it cannot be cut
    double top;
    double end = 0; // where it ended, once done
    bool done = false;
    bool cut = false;        // lines of it went out in an earlier part
    bool movedWhole = false; // it went whole to a following part
    double partTop = 0;      // its top in the part it last moved whole from
    // The objects above it with the room between, which it keeps below each of them.
    std::vector<std::pair<size_t, double>> above;
};

bool overlapsAcross(const TfrxComponent* a, const TfrxComponent* b)
{
    return b->Left() < a->Left() + a->Width() - 0.0001 && a->Left() < b->Left() + b->Width() - 0.0001;
}

} // namespace

void TfrxEngine::SplitBand(TfrxBand* Band)
{
    TfrxReport* report = Report();
    QList<TfrxComponent*>& list = Band->EngineObjects();
    const QList<TfrxComponent*> all = list;
    std::vector<SplitPiece> pieces;
    for (TfrxComponent* c : all)
        if (!dynamic_cast<TfrxSubreport*>(c)) {
            auto* s = dynamic_cast<TfrxStretcheable*>(c);
            if (s && !s->CanBeCut())
                s = nullptr;
            if (s) {
                s->InitPart();
                s->FSaveHeight = s->Height();
            }
            SplitPiece piece{};
            piece.obj = c;
            piece.s = s;
            piece.top = c->Top();
            pieces.push_back(piece);
        }
    // Top to bottom: whatever lies above an object is placed before it.
    std::stable_sort(pieces.begin(), pieces.end(), [](const SplitPiece& a, const SplitPiece& b) {
        return a.top != b.top ? a.top < b.top : a.top + a.obj->Height() < b.top + b.obj->Height();
    });
    for (size_t b = 0; b < pieces.size(); ++b)
        for (size_t a = 0; a < b; ++a) {
            const double bottom = pieces[a].top + pieces[a].obj->Height();
            if (bottom <= pieces[b].top + 0.0001 && overlapsAcross(pieces[a].obj, pieces[b].obj))
                pieces[b].above.emplace_back(a, std::max(pieces[b].top - bottom, 0.0));
        }
    list.clear();
    // Whatever ends the split, the band gets all its objects back.
    struct GiveBack {
        QList<TfrxComponent*>& list;
        const QList<TfrxComponent*>& all;
        ~GiveBack() { list = all; }
    } giveBack{list, all};

    double flow = 0; // where the current part starts, down the band
    bool placedAny = false;
    size_t left = pieces.size();
    // Where a piece starts down the band, kept below everything above it; nothing while
    // something above it is still to be placed.
    auto startOf = [&](const SplitPiece& p) -> std::optional<double> {
        double top = p.top;
        for (const auto& [a, gap] : p.above) {
            if (!pieces[a].done)
                return std::nullopt;
            top = std::max(top, pieces[a].end + gap);
        }
        return top;
    };
    while (left > 0) {
        processMessages();
        if (report->Terminated())
            break;
        const double free = FreeSpace();
        const double emptyRoom = PageHeight() - FooterHeight();
        const bool fullRoom = free >= emptyRoom - 0.0001;
        bool placed = false;
        std::vector<size_t> movedNow;
        std::vector<SplitPiece> before = pieces;
        auto place = [&](SplitPiece& p, double t) {
            p.obj->SetTop(std::max(t, 0.0));
            list << p.obj;
            placed = true;
        };
        auto finish = [&](SplitPiece& p, double t, double height) {
            if (p.s)
                p.s->SetHeight(height);
            place(p, t);
            p.done = true;
            p.end = flow + std::max(t, 0.0) + height;
            --left;
        };
        auto moveOn = [&](SplitPiece& p, double t) {
            // It starts the next part.
            p.top = flow + std::max(free, 0.0);
            p.movedWhole = true;
            p.partTop = t;
            movedNow.push_back(size_t(&p - pieces.data()));
        };
        for (SplitPiece& p : pieces) {
            if (p.done)
                continue;
            const std::optional<double> start = startOf(p);
            if (!start)
                continue;
            p.top = *start;
            const double t = p.top - flow;
            if (t >= free - 0.0001)
                continue;
            // At the top of a part that no later part betters, waiting gains nothing.
            const bool atBest = t <= 0.0001 && (fullRoom || p.movedWhole || p.cut);
            if (!p.s) {
                const double h = p.obj->Height();
                if (t + h <= free + 0.0001)
                    finish(p, t, h);
                else if (h <= emptyRoom && !atBest)
                    moveOn(p, t);
                else {
                    // Taller than any part: it goes out here and the page edge cuts it;
                    // what lies below it goes on in the next part.
                    place(p, t);
                    p.done = true;
                    p.end = flow + free;
                    --left;
                }
                continue;
            }
            TfrxStretcheable* s = p.s;
            const double room = free - std::max(t, 0.0);
            s->SetHeight(room);
            const int lines = s->LinesLeft();
            if (lines == 0) {
                // Nothing but its height: it takes the room there is, until its height is
                // used up, or ends here when the rest of it would show nothing.
                const bool keeps = s->KeepsItsHeight();
                s->TakeLines(0);
                if (s->FSaveHeight <= room + 0.0001 || !keeps) {
                    finish(p, t, std::min(s->FSaveHeight, room));
                } else {
                    place(p, t);
                    s->FSaveHeight -= room;
                    p.top = flow + free;
                }
                continue;
            }
            if (!p.cut && s->FSaveHeight <= room + 0.0001) {
                // It fits as it is.
                s->TakeLines(lines);
                finish(p, t, s->FSaveHeight);
                continue;
            }
            int fit = s->LinesFitting();
            if (fit == 0) {
                if (!atBest) {
                    moveOn(p, t);
                    continue;
                }
                // Its next line is taller than any part: it is taken all the same, and the
                // page edge cuts it.
                fit = 1;
            }
            s->TakeLines(fit);
            if (fit >= lines) {
                // Its last lines: it ends here, as tall as it is or, once cut, as its lines
                // need, and no taller than the room.
                double need = s->FSaveHeight;
                if (p.cut) {
                    need = s->LinesHeight(fit);
                    if (s->StretchMode() != smDontStretch)
                        need = std::max(need, s->CalcHeight());
                }
                finish(p, t, std::min(need, room));
                continue;
            }
            // Cut between lines: the rest starts the next part.
            place(p, t);
            p.cut = true;
            p.top = flow + free;
        }
        if (!placed && (placedAny || fullRoom)) {
            // Nothing of the band would stand on this page, and nothing else does: what
            // comes next moves up to the page's top rather than leave it blank.
            double gap = std::numeric_limits<double>::infinity();
            for (const SplitPiece& p : before)
                if (!p.done)
                    if (const std::optional<double> start = startOf(p))
                        gap = std::min(gap, *start - flow);
            if (gap > 0.0001 && gap < std::numeric_limits<double>::infinity()) {
                pieces = std::move(before);
                flow += gap;
                continue;
            }
        }
        if (left > 0 && std::all_of(pieces.begin(), pieces.end(), [](const SplitPiece& p) {
                return p.done || (p.s && p.s->LinesLeft() == 0 && !p.s->KeepsItsHeight());
            })) {
            // All that is left shows nothing (lines of blanks, tabs or NULs without a box
            // that shows): it ends with this part, under what the part holds and with no
            // height, rather than make a part of its own.
            double bottom = 0;
            for (TfrxComponent* c : list)
                bottom = std::max(bottom, c->Top() + c->Height());
            for (SplitPiece& p : pieces)
                if (!p.done) {
                    p.s->TakeLines(0);
                    p.s->SetHeight(0);
                    p.obj->SetTop(bottom);
                    list << p.obj;
                    p.done = true;
                }
            left = 0;
        }
        if (placed) {
            placedAny = true;
            placedSomething();
        }
        FitPartHeight(Band, left == 0);
        // The part goes out.
        Band->SetLeft(CurX);
        Band->SetTop(CurY);
        pages()->AddObject(Band);
        CurY += Band->Height();
        FCurBand = Band;
        list.clear();
        if (left == 0)
            break;
        NewColumn();
        flow += std::max(free, 0.0);
        if (!placedAny && FreeSpace() > free + 0.0001)
            // Nothing of the band has gone out yet and the new part has more room: what
            // went whole to it keeps its place, as if the band had moved there.
            for (size_t i : movedNow)
                pieces[i].top = flow + pieces[i].partTop;
    }
}

void TfrxEngine::RefreshSuppressed(TfrxBand* Band)
{
    bool any = false;
    for (TfrxComponent* c : Band->Objects())
        if (auto* memo = dynamic_cast<TfrxCustomMemoView*>(c); memo && memo->SuppressRepeated()) {
            memo->ResetSuppress();
            any = true;
        }
    if (!any || Band->FHasVBands)
        return;
    FinishBand(Band);
    CurLine = Band->LineN;
    CurLineThrough = Band->LineThrough;
    SecondScriptCall = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{SecondScriptCall};
    PrepareBand(Band);
}

// ---------------------------------------------------------------- keeping together

void TfrxEngine::BeginKeep(TfrxBand* Band, int Position)
{
    if (FKeeping || FIsFirstBand)
        return;
    FKeepCurY = CurY;
    FKeeping = true;
    FKeepBand = Band;
    FKeepPosition = Position != 0 ? Position : pages()->GetCurPosition();
    FKeepOutline = pages()->Outline()->GetCurPosition();
    FKeepAnchor = pages()->GetAnchorCurPosition();
    FAggregates->StartKeep();
}

void TfrxEngine::FinishKeep(TfrxBand* Band)
{
    if (!FKeeping || Band != FKeepBand)
        return;
    BreakAllKeep();
}

void TfrxEngine::BreakAllKeep()
{
    if (!FKeeping)
        return;
    FKeepCurY = 0;
    FKeeping = false;
    FKeepBand = nullptr;
    FAggregates->EndKeep();
    FKeepHeader = false;
}

} // namespace orv::report
