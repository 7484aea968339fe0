// Dialogs from the templates in the executable's resources. A template's
// face that the machine lacks is replaced before the dialog is created, so
// that its dialog units, and so every control's size, follow the font shown.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/win32/Win32Support.h"

// The face a dialog uses for a template's face: the face itself when the
// machine has it ("@" forms taken without the "@"), else one with Chinese
// glyphs (the dialogs show Chinese texts), else the template's face for the
// system to map.
std::wstring DialogFace(const std::wstring& templateFace);

// The template `id` of `module` with its face chosen by DialogFace; empty
// when there is no such template.
std::vector<unsigned char> LoadDialogTemplate(HINSTANCE module, int id);

// Creation of a dialog from such a template: modal, and modeless for tools
// that only look at a dialog's controls. Both fail as their system
// counterparts do (-1, nullptr) when the template is missing.
INT_PTR RunModalDialog(HINSTANCE module, int id, HWND owner, DLGPROC procedure, LPARAM parameter);
HWND CreateModelessDialog(HINSTANCE module, int id, HWND owner, DLGPROC procedure, LPARAM parameter);

// Called at the end of every dialog's WM_INITDIALOG with the dialog and its
// template id, so that a test can look at the dialog or end it; none by
// default.
using DialogInitHook = std::function<void(HWND dialog, int templateId)>;
void SetDialogInitHook(DialogInitHook hook);
void RunDialogInitHook(HWND dialog, int templateId);

// The module whose resources hold the templates: the executable.
HINSTANCE ResourceModule();
