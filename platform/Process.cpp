#include "platform/Process.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <streambuf>

#include "platform/PlatformSupport.h"
#include "platform/Text.h"

namespace {

// The buffer of std::cout or std::cerr: whole pieces go out through
// WriteStandardStream, never a character split between two of them (a
// console shows a split one as two wrong ones), and the first failure is
// kept with its cause, so that the end of the program can say why the
// output is incomplete.
class StandardStreamBuffer : public std::streambuf {
public:
    StandardStreamBuffer(std::ostream& stream, StandardStream which)
        : m_stream(stream), m_which(which), m_previous(stream.rdbuf(this))
    {
        setp(m_buffer, m_buffer + sizeof m_buffer);
    }
    // Put back before the C++ runtime's own last flush of the stream.
    ~StandardStreamBuffer() override
    {
        Drain(true);
        m_stream.rdbuf(m_previous);
    }
    int FirstError() const { return m_firstError; }
    bool Failed() const { return m_failed; }

protected:
    int overflow(int c) override
    {
        if (!Drain(false))
            return traits_type::eof();
        if (c != traits_type::eof()) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    // A flush writes everything, a character cut short included.
    int sync() override { return Drain(true) ? 0 : -1; }

private:
    // Writes what the buffer holds; a full buffer keeps a character that
    // is still to be completed for the next write.
    bool Drain(bool all)
    {
        const size_t size = static_cast<size_t>(pptr() - pbase());
        const size_t whole = all ? size : WholeCharactersLength(std::string_view(m_buffer, size));
        if (whole > 0 && !m_failed) {
            int error = 0;
            if (!WriteStandardStream(m_which, m_buffer, whole, &error)) {
                m_failed = true;
                m_firstError = error;
            }
        }
        const size_t kept = m_failed ? 0 : size - whole;
        std::memmove(m_buffer, m_buffer + whole, kept);
        setp(m_buffer, m_buffer + sizeof m_buffer);
        pbump(static_cast<int>(kept));
        return !m_failed;
    }

    std::ostream& m_stream;
    StandardStream m_which;
    std::streambuf* m_previous;
    char m_buffer[1 << 14];
    bool m_failed = false;
    int m_firstError = 0;
};

StandardStreamBuffer* g_standardOutput = nullptr;

}  // namespace

void TakeOverStandardOutput()
{
    static StandardStreamBuffer buffer(std::cout, StandardStream::Output);
    static StandardStreamBuffer errorBuffer(std::cerr, StandardStream::Error);
    g_standardOutput = &buffer;
}

bool FlushStandardOutput(std::string* cause)
{
    std::cout.flush();
    if (!g_standardOutput || !g_standardOutput->Failed())
        return true;
    const int error = g_standardOutput->FirstError();
    if (error == EPIPE)
        return true;
    if (cause)
        *cause = error != 0 ? SystemErrorText(error) : std::string("could not be written whole");
    return false;
}
