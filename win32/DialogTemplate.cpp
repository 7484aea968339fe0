/*
 * Loads dialog templates from a module's resources, swaps in a face the machine has, and creates
 * dialogs from the resulting bytes. LoadDialogTemplate copies the resource, walks its
 * variable-length fields with SkipField up to the face name, asks DialogFace for a replacement and
 * rebuilds the template around it. RunModalDialog and CreateModelessDialog both start from that
 * copy, which lives until their system call returns. The init hook is one process-wide function,
 * run by the dialog procedures themselves and not by the creation functions here.
 */
#include "win32/DialogTemplate.h"

#include <cstring>
#include <utility>

namespace {

int CALLBACK NoteFaceFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found)
{
    *reinterpret_cast<bool*>(found) = true;
    // Zero ends the enumeration: one match is enough.
    return 0;
}

bool HaveFace(const std::wstring& face)
{
    // lfFaceName holds LF_FACESIZE (32) characters with the terminator, so a name of 31 is the
    // longest that fits; a longer one would overrun the copy below.
    if (face.empty() || face.size() >= LF_FACESIZE)
        return false;
    LOGFONTW font{};
    // With DEFAULT_CHARSET the name is looked for in every character set.
    font.lfCharSet = DEFAULT_CHARSET;
    std::memcpy(font.lfFaceName, face.c_str(), (face.size() + 1) * sizeof(wchar_t));
    bool found = false;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &font, NoteFaceFound, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

// Reads a template's sz_Or_Ord or string field at `at`; returns the offset after it.
size_t SkipField(const std::vector<unsigned char>& t, size_t at)
{
    auto word = [&](size_t i) -> unsigned {
        return i + 1 < t.size() ? static_cast<unsigned>(t[i] | (t[i + 1] << 8)) : 0u;
    };
    if (word(at) == 0xFFFF)
        return at + 4;
    // An empty field is a single zero word: the loop does not run and the field takes 2 bytes.
    while (at + 1 < t.size() && word(at) != 0)
        at += 2;
    return at + 2;
}

DialogInitHook& Hook()
{
    static DialogInitHook hook;
    return hook;
}

}  // namespace

std::wstring DialogFace(const std::wstring& templateFace)
{
    const std::wstring wanted = !templateFace.empty() && templateFace[0] == L'@' ? templateFace.substr(1) : templateFace;
    if (HaveFace(wanted))
        return wanted;
    // The Chinese faces of Windows first, then those of the free font packages.
    static const wchar_t* const cjkFaces[] = {L"Microsoft YaHei UI",  L"Microsoft YaHei",  L"SimSun",
                                              L"DengXian",            L"WenQuanYi Micro Hei", L"Noto Sans CJK SC",
                                              L"Noto Sans SC",        L"Source Han Sans SC",  L"Droid Sans Fallback"};
    for (const wchar_t* face : cjkFaces) {
        if (HaveFace(face))
            return face;
    }
    return wanted;
}

std::vector<unsigned char> LoadDialogTemplate(HINSTANCE module, int id)
{
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), reinterpret_cast<LPCWSTR>(RT_DIALOG));
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data)
        return {};
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::vector<unsigned char> t(bytes, bytes + SizeofResource(module, found));

    // DLGTEMPLATEEX: version 1, signature 0xFFFF; the older form has no face to change.
    if (t.size() < 26 || t[2] != 0xFF || t[3] != 0xFF)
        return t;
    DWORD style = 0;
    std::memcpy(&style, t.data() + 12, sizeof style);
    if (!(style & DS_SETFONT))
        return t;
    // The fixed part before the menu field: 2 + 2 for version and signature, 4 each for help id,
    // extended style and style, 2 for the control count, 8 for position and size, 26 bytes in all.
    size_t at = 26;
    at = SkipField(t, at);  // menu
    at = SkipField(t, at);  // window class
    at = SkipField(t, at);  // title
    const size_t faceStart = at + 6;  // point size, weight, italic, character set
    if (faceStart >= t.size())
        return t;
    const size_t faceEnd = SkipField(t, faceStart);
    // Half the bytes, less the terminator: "Arial" takes 12 bytes, so 12 / 2 - 1 = 5 characters.
    const std::wstring face(reinterpret_cast<const wchar_t*>(t.data() + faceStart), (faceEnd - faceStart) / 2 - 1);
    const std::wstring chosen = DialogFace(face);
    if (chosen == face)
        return t;

    // The controls start at the next 4-byte boundary; moved from one boundary
    // to another, their own alignment holds.
    const size_t itemsStart = (faceEnd + 3) & ~size_t(3);
    std::vector<unsigned char> out(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(faceStart));
    const auto* chosenBytes = reinterpret_cast<const unsigned char*>(chosen.c_str());
    out.insert(out.end(), chosenBytes, chosenBytes + (chosen.size() + 1) * sizeof(wchar_t));
    // Zero bytes pad the new name to the boundary: if it ends at 70, the controls start at 72.
    out.resize((out.size() + 3) & ~size_t(3), 0);
    if (itemsStart < t.size())
        out.insert(out.end(), t.begin() + static_cast<std::ptrdiff_t>(itemsStart), t.end());
    return out;
}

INT_PTR RunModalDialog(HINSTANCE module, int id, HWND owner, DLGPROC procedure, LPARAM parameter)
{
    const std::vector<unsigned char> t = LoadDialogTemplate(module, id);
    if (t.empty())
        return -1;
    return DialogBoxIndirectParamW(module, reinterpret_cast<LPCDLGTEMPLATEW>(t.data()), owner, procedure, parameter);
}

HWND CreateModelessDialog(HINSTANCE module, int id, HWND owner, DLGPROC procedure, LPARAM parameter)
{
    const std::vector<unsigned char> t = LoadDialogTemplate(module, id);
    if (t.empty())
        return nullptr;
    return CreateDialogIndirectParamW(module, reinterpret_cast<LPCDLGTEMPLATEW>(t.data()), owner, procedure,
                                      parameter);
}

void SetDialogInitHook(DialogInitHook hook)
{
    Hook() = std::move(hook);
}

void RunDialogInitHook(HWND dialog, int templateId)
{
    // Calling an empty std::function would throw.
    if (Hook())
        Hook()(dialog, templateId);
}

HINSTANCE ResourceModule()
{
    return GetModuleHandleW(nullptr);
}
