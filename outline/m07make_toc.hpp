#pragma once
// The final outline entries: every bookmark with its destination record and style.
#include <optional>

#include "outline/toc.hpp"
#include "outline/types.hpp"

namespace m07make_toc {

// `entry` (level, title and page unchanged) with the destination record: kind GoTo,
// the entry's page, `to` and `zoom` from `Po_Z`, colour, bold and italic from
// `Bfont`. Without a `Po_Z` (the page is no page of the document) the record has
// kind None: the entry keeps its style and gets no target.
toc::TocEntry make_newentry(const toc::TocEntry& entry, const std::optional<outline::PoZ>& Po_Z,
                            const outline::Bfont& Bfont);

// make_newentry of every entry of `toc`, in order, with its page's point and zoom and
// its (title, page) style (black, not bold, not italic when it has none). Prints its
// console line first.
toc::Toc make_newtoc(const toc::Toc& toc, const outline::PoZs& Po_Zs, const outline::Bfonts& Bfonts);

}  // namespace m07make_toc
