#include "generator/LineReader.h"

#include <cstring>

#include "generator/FileBufferPool.h"

std::string_view TrimRight(std::string_view text)
{
    size_t n = text.size();
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t'))
        --n;
    return text.substr(0, n);
}

int LineReader::Open(const std::string& filePath, std::string* error)
{
    Close();
    path = filePath;
    length = 0;
    cursor = nullptr;
    lineStart = nullptr;
    line[0] = '\0';
    lineNumber = 0;
    lineLength = 0;
    truncated = 0;
    buffer = LoadWholeFile(filePath, &length, error);
    if (!buffer)
        return 0;
    // The text ends at its first zero byte; the pool keeps one after the file.
    textEnd = buffer + strnlen(buffer, length);
    cursor = buffer;
    lineStart = buffer;
    return 1;
}

int LineReader::NextLine()
{
    if (!buffer || cursor == textEnd)
        return 0;
    const char* start = cursor;
    const char* lf = static_cast<const char*>(std::memchr(start, '\n', static_cast<size_t>(textEnd - start)));
    const char* lineEnd;
    if (lf) {
        // Exactly one CR belongs to the terminator, so a run of CRs before the
        // LF keeps all but one and the line is written back unchanged.
        lineEnd = (lf > start && lf[-1] == '\r') ? lf - 1 : lf;
        cursor = lf + 1;
    } else {
        lineEnd = textEnd;
        cursor = textEnd;
    }
    lineStart = start;
    lineLength = static_cast<size_t>(lineEnd - start);
    if (lineLength >= static_cast<size_t>(LINE_BUFFER_SIZE))
        truncated = 1;
    ++lineNumber;
    return 1;
}

int LineReader::ReadLine(int expandTabs, int tabWidth, int trimRight)
{
    if (!NextLine())
        return 0;
    const char* start = lineStart;
    size_t kept = lineLength < static_cast<size_t>(LINE_BUFFER_SIZE - 1) ? lineLength : LINE_BUFFER_SIZE - 1;
    std::memcpy(line, start, kept);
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

void LineReader::Rewind()
{
    cursor = buffer;
}

void LineReader::Close()
{
    // Past the file's bytes and its terminating zero the block is zero already.
    if (buffer)
        ReturnFileBuffer(buffer, length + 1);
    buffer = nullptr;
    cursor = nullptr;
    textEnd = nullptr;
    lineStart = nullptr;
}

PooledText LineReader::TakeText()
{
    PooledText text(buffer, length);
    buffer = nullptr;
    Close();
    return text;
}

int SourceRewriter::Open(const std::string& path, std::string* error)
{
    Close();
    output.clear();
    if (!reader.Open(path, error))
        return 0;
    // The reader's text stops at the first zero byte.
    if (reader.textEnd != reader.buffer + reader.length) {
        if (error) {
            const size_t offset = static_cast<size_t>(reader.textEnd - reader.buffer);
            *error = path + ": holds a zero byte (at offset " + std::to_string(offset) +
                     "); it is not a text file that can be carried over, so it is left alone";
        }
        reader.Close();
        return 0;
    }
    output.reserve(reader.length + reader.length / 16 + 4096);
    open = true;
    return 1;
}

int SourceRewriter::ReadLine(const char** text)
{
    if (!reader.ReadLine(0, 0, 1))
        return 0;
    if (text)
        *text = reader.line;
    return 1;
}

void SourceRewriter::WriteText(std::string_view text, int appendLineBreak, size_t count)
{
    if (!open)
        return;
    output.append(text.data(), count == 0 || count > text.size() ? text.size() : count);
    if (appendLineBreak)
        output.append("\r\n", 2);
}

std::string_view SourceRewriter::Text() const
{
    if (!reader.buffer)
        return std::string_view();
    return std::string_view(reader.buffer, static_cast<size_t>(reader.textEnd - reader.buffer));
}

void SourceRewriter::WriteCurrentLine()
{
    // The line buffer holds the whole line, trimmed, unless the line was too
    // long for it; the whole line trimmed is the same text either way.
    WriteText(TrimRight(reader.WholeLine()));
}

size_t SourceRewriter::CarryLines(size_t from, size_t to)
{
    if (!open)
        return from;
    const char* const text = reader.buffer;
    const char* const end = reader.textEnd;
    const char* const limit = text + (to < Text().size() ? to : Text().size());
    const char* p = text + from;
    const char* run = p;  // lines from here to p go over unchanged
    while (p < limit) {
        const char* lf = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        if (!lf) {
            // The last line, without a terminator: it gains CR LF.
            output.append(run, static_cast<size_t>(p - run));
            WriteText(TrimRight(std::string_view(p, static_cast<size_t>(end - p))));
            run = p = end;
            break;
        }
        // Unchanged when it ends in CR LF and the character before the CR is
        // no blank or tab (or there is none).
        const bool crlf = lf > p && lf[-1] == '\r';
        if (!crlf || (lf - 1 > p && (lf[-2] == ' ' || lf[-2] == '\t'))) {
            output.append(run, static_cast<size_t>(p - run));
            const char* content = crlf ? lf - 1 : lf;
            WriteText(TrimRight(std::string_view(p, static_cast<size_t>(content - p))));
            run = lf + 1;
        }
        p = lf + 1;
    }
    output.append(run, static_cast<size_t>(p - run));
    return static_cast<size_t>(p - text);
}

bool SourceRewriter::CurrentLineIsEmpty() const
{
    if (reader.lineLength >= static_cast<size_t>(LINE_BUFFER_SIZE))
        return TrimRight(reader.WholeLine()).empty();
    return reader.line[0] == '\0';
}

void SourceRewriter::Close()
{
    reader.Close();
    open = false;
}
