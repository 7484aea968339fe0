#include "platform/Process.h"

#include <cerrno>
#include <iostream>
#include <streambuf>

#include "platform/PlatformSupport.h"

namespace {

// std::cout's buffer: whole pieces go to standard output through
// WriteStandardOutput, and the first failure is kept with its cause, so
// that the end of the program can say why the output is incomplete.
class StandardOutputBuffer : public std::streambuf {
public:
    StandardOutputBuffer() : m_previous(std::cout.rdbuf(this)) { setp(m_buffer, m_buffer + sizeof m_buffer); }
    // Put back before the C++ runtime's own last flush of std::cout.
    ~StandardOutputBuffer() override
    {
        Drain();
        std::cout.rdbuf(m_previous);
    }
    int FirstError() const { return m_firstError; }
    bool Failed() const { return m_failed; }

protected:
    int overflow(int c) override
    {
        if (!Drain())
            return traits_type::eof();
        if (c != traits_type::eof()) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return Drain() ? 0 : -1; }

private:
    bool Drain()
    {
        const size_t size = static_cast<size_t>(pptr() - pbase());
        setp(m_buffer, m_buffer + sizeof m_buffer);
        if (size == 0 || m_failed)
            return !m_failed;
        int error = 0;
        if (!WriteStandardOutput(m_buffer, size, &error)) {
            m_failed = true;
            m_firstError = error;
        }
        return !m_failed;
    }

    std::streambuf* m_previous;
    char m_buffer[1 << 14];
    bool m_failed = false;
    int m_firstError = 0;
};

StandardOutputBuffer* g_standardOutput = nullptr;

}  // namespace

void TakeOverStandardOutput()
{
    static StandardOutputBuffer buffer;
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
