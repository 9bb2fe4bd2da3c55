#pragma once
// The lines of a layout's memos, kept aside while PrepareReport writes its working copy of
// the layout and given to the memos read back from that copy. A list print holds every
// line of the list in one memo: written out as text, parsed and split again, those lines
// cost more than laying them out on pages, and twice their size in memory.
#include "report/base/widestrings.h"

#include <QString>

#include <vector>

namespace orv::report {

class TfrxCustomMemoView;
class TfrxReport;

class KeptMemoLines {
public:
    // Takes out the lines of every memo that the copy would read back exactly as they are
    // (the others are written whole, as before): those memos are empty until PutBack.
    void TakeFrom(TfrxReport& Report);
    // The memos get their own lines back before the engine runs; a copy of each list
    // stays here, sharing the lines' characters.
    void PutBack();
    // The memos read back from the copy get the lines their namesakes had when the copy
    // was written.
    void GiveTo(TfrxReport& Report);

    // Whether writing these lines as a template's memo text and reading that back gives
    // the same lines: no line holds a line break or a NUL (reading splits or ends there),
    // the last line is not empty (a template drops the break after it), no line carries
    // an object, and every character survives the escaping and UTF-8 of the document.
    static bool ReadBackAsTheyAre(const TfrxWideStrings& Lines);

private:
    struct Kept {
        TfrxCustomMemoView* memo;
        QString name;
        TfrxWideStrings lines;
    };
    std::vector<Kept> m_kept;
};

} // namespace orv::report
