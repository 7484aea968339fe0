/*
 * Steps through a text by moving a cursor from LF to LF, copying a line only when asked. NextLine
 * records where the line lies in the text; ReadLine calls it, then cuts, trims and expands its own
 * copy. WriteCurrentLine goes back to the recorded place, so no change to the copy reaches the
 * rewriter.
 */
#include "LineReader.h"

#include <cstring>

int LineReader::NextLine()
{
    if (cursor == end)
        return 0;
    const char* start = cursor;
    const char* lf = static_cast<const char*>(std::memchr(start, '\n', static_cast<size_t>(end - start)));
    // Without an LF the rest of the text is the last line, and the next call returns 0.
    cursor = lf ? lf + 1 : end;
    lineStart = start;
    lineLength = LineContent(start, lf ? lf : end, lf != nullptr).size();
    if (lineLength >= static_cast<size_t>(LINE_BUFFER_SIZE))
        truncated = 1;
    ++lineNumber;
    return 1;
}

int LineReader::ReadLine(int expandTabs, int tabWidth, int trimRight)
{
    if (!NextLine())
        return 0;
    // One byte is kept for the terminator: 4095 characters fit whole, 4096 lose the last.
    size_t kept = lineLength < static_cast<size_t>(LINE_BUFFER_SIZE - 1) ? lineLength : LINE_BUFFER_SIZE - 1;
    std::memcpy(line, lineStart, kept);
    line[kept] = '\0';

    if (trimRight) {
        while (kept > 0 && (line[kept - 1] == ' ' || line[kept - 1] == '\t'))
            line[--kept] = '\0';
    }
    if (expandTabs && tabWidth >= 1 && std::memchr(line, '\t', kept)) {
        char expanded[LINE_BUFFER_SIZE];
        size_t column = 0;
        for (size_t i = 0; i < kept && column < static_cast<size_t>(LINE_BUFFER_SIZE - 1); ++i) {
            if (line[i] == '\t') {
                // Next tab stop: column 5 with width 4 gives (5 / 4 + 1) * 4 = 8, so three blanks.
                size_t next = (column / static_cast<size_t>(tabWidth) + 1) * static_cast<size_t>(tabWidth);
                while (column < next && column < static_cast<size_t>(LINE_BUFFER_SIZE - 1))
                    expanded[column++] = ' ';
            } else {
                expanded[column++] = line[i];
            }
        }
        std::memcpy(line, expanded, column);
        line[column] = '\0';
    }
    return 1;
}

void WriteCurrentLine(SourceRewriter& rewriter, const LineReader& reader)
{
    // The line buffer holds the whole line, trimmed, unless the line was too
    // long for it; the whole line trimmed is the same text either way.
    if (rewriter.open)
        rewriter.CarryLine(reader.WholeLine(), reader.EndedByLf());
}
