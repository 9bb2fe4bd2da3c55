#include "report/model/keptlines.h"

#include "platform/core/text.h"
#include "report/base/xml.h"
#include "report/model/report.h"
#include "report/model/views.h"

#include <QHash>

namespace orv::report {

namespace {

// A line holding an entity or a surrogate reads back unchanged only as the document
// takes it: such a line is written, escaped, encoded and read back here.
bool lineReadsBack(const QString& line)
{
    try {
        const QString written = frxEscapeXMLText(line);
        return frxUnescapeXMLText(QString::fromUtf8(written.toUtf8())) == line;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

bool KeptMemoLines::ReadBackAsTheyAre(const TfrxWideStrings& Lines)
{
    const int n = Lines.Count();
    if (n > 0 && Lines.Get(n - 1).isEmpty())
        return false;
    if (!Lines.PlainLines())
        return false;
    if (Lines.WithoutEntitiesOrSurrogates())
        return true;
    for (int i = 0; i < n; ++i)
        if (!lineReadsBack(Lines.Get(i)))
            return false;
    return true;
}

void KeptMemoLines::TakeFrom(TfrxReport& Report)
{
    m_kept.clear();
    const QList<TfrxComponent*> all = Report.AllObjects();
    // The memos read back are found by name: a name that is not one object's alone, or a
    // layout with parts of an ancestor (read back by name into objects that stay), keeps
    // the old way.
    QHash<QString, int> names;
    for (TfrxComponent* c : all) {
        if (c->IsAncestor())
            return;
        ++names[orv::platform::upperAZ(c->Name())];
    }
    for (TfrxComponent* c : all) {
        auto* memo = dynamic_cast<TfrxCustomMemoView*>(c);
        if (!memo || memo->Name().isEmpty() || names.value(orv::platform::upperAZ(memo->Name())) != 1)
            continue;
        TfrxWideStrings* lines = memo->Memo();
        if (lines->Count() == 0 || !ReadBackAsTheyAre(*lines))
            continue;
        m_kept.push_back({memo, memo->Name(), {}});
        m_kept.back().lines.Swap(*lines);
    }
}

void KeptMemoLines::PutBack()
{
    for (Kept& k : m_kept) {
        k.memo->Memo()->Swap(k.lines);
        k.lines.Assign(k.memo->Memo());
        k.memo = nullptr;
    }
}

void KeptMemoLines::GiveTo(TfrxReport& Report)
{
    for (Kept& k : m_kept)
        if (auto* memo = dynamic_cast<TfrxCustomMemoView*>(Report.FindObject(k.name)))
            memo->Memo()->Swap(k.lines);
    m_kept.clear();
}

} // namespace orv::report
