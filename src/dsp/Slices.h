#pragma once

#include <algorithm>

// A stage prepared for a block size takes a longer host block in consecutive
// pieces of at most that size: `process (start, length)` for each piece.
// Nothing is processed when the prepared size is not positive.
template <typename Int, typename Process>
void forEachSlice (Int total, Int maxLength, Process&& process)
{
    if (maxLength <= 0)
        return;

    for (Int start = 0; start < total; start += maxLength)
        process (start, std::min (maxLength, total - start));
}
