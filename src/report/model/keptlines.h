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

    // Whether the memo may get these very lines back in place of what reading them from
    // the copy gives: the last line is not empty (a template drops the break after it),
    // no line carries an object, and every character survives the escaping and UTF-8 of
    // the document. A line holding a break or a NUL, which the copy would split or end
    // there, is kept whole: it is one line of the memo, as the memo lays it out.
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
