; Per-user installer of ravel_tool for 64-bit Windows:
;   makensis -DVERSION=<x.y.z.w> -DSOURCE=<folder with the programs and the icon> -DOUTFILE=<setup.exe> ravel_tool.nsi
; Installs into %LOCALAPPDATA%\Programs\ravel_tool without administrator
; rights, and (unless unticked, or /NOPATH is given) adds that folder to the
; user's PATH. The uninstaller removes what was installed and nothing else:
; the configuration file the tool keeps beside itself (ravel_tool.ini, and
; its .bak copies) is the user's, and so is the folder while it holds one.
; Neither touches a file while the tool's window is open: both ask to close
; it, and silently (/S) they stop with exit status 3.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include LogicLib.nsh
!include Sections.nsh
!include FileFunc.nsh
!include WinMessages.nsh

!define KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\ravel_tool"
; The main window is a dialog (class #32770) with this caption.
!define WINDOW_CAPTION "ravel_cfg v1.00"
!define STATUS_WINDOW_OPEN 3

Name "ravel_tool ${VERSION}"
OutFile "${OUTFILE}"
Icon "${SOURCE}\ravel_tool.ico"
UninstallIcon "${SOURCE}\ravel_tool.ico"
InstallDir "$LOCALAPPDATA\Programs\ravel_tool"
InstallDirRegKey HKCU "${KEY}" "InstallLocation"
VIProductVersion "${VERSION}"
VIAddVersionKey "ProductName" "ravel_tool"
VIAddVersionKey "FileDescription" "ravel_tool setup"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "CompanyName" "Orvanta"
VIAddVersionKey "LegalCopyright" "Copyright 2026 Orvanta"

ComponentText "ravel_tool is always installed. Adding its folder to your PATH lets you type $\"ravel_tool$\" in any new cmd or PowerShell window."
Page components
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

; Asks to close an open ravel_tool window until it is gone; on Cancel, and
; always when silent, ends the setup before it has changed anything.
!macro WAIT_FOR_WINDOW_CLOSED un
Function ${un}WaitForWindowClosed
    ${Do}
        FindWindow $0 "#32770" "${WINDOW_CAPTION}"
        ${If} $0 == 0
            ${ExitDo}
        ${EndIf}
        ${IfNot} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "A ravel_tool window is open. Close it, then press Retry.$\n$\nCancel leaves everything as it is." /SD IDCANCEL IDRETRY`
            SetErrorLevel ${STATUS_WINDOW_OPEN}
            Quit
        ${EndIf}
    ${Loop}
FunctionEnd
!macroend
!insertmacro WAIT_FOR_WINDOW_CLOSED ""
!insertmacro WAIT_FOR_WINDOW_CLOSED "un."

; The user's PATH (HKCU\Environment), read whole or not at all: $R0 the
; value, $R1 "ok", "absent" or "unreadable" (longer than this setup's
; strings, or not a string). An unreadable PATH is never written back.
!macro READ_USER_PATH un
Function ${un}ReadUserPath
    ClearErrors
    ReadRegStr $R0 HKCU "Environment" "Path"
    ${IfNot} ${Errors}
        StrCpy $R1 ok
        Return
    ${EndIf}
    StrCpy $R0 ""
    StrCpy $R1 absent
    StrCpy $R2 0
    ${Do}
        ClearErrors
        EnumRegValue $R3 HKCU "Environment" $R2
        ${If} ${Errors}
        ${OrIf} $R3 == ""
            ${ExitDo}
        ${EndIf}
        ${If} $R3 == "Path"
            StrCpy $R1 unreadable
            ${ExitDo}
        ${EndIf}
        IntOp $R2 $R2 + 1
    ${Loop}
FunctionEnd
!macroend
!insertmacro READ_USER_PATH ""
!insertmacro READ_USER_PATH "un."

; $R0 a PATH list, $R1 a folder: $R2 the list without the entries naming
; that folder (with or without a trailing \, in any case), $R3 how many there
; were. Every other entry, empty ones too, stays as it was written.
!macro PATH_WITHOUT un
Function ${un}PathWithout
    StrCpy $R2 ""
    StrCpy $R3 0
    StrCpy $R4 $R0
    StrCpy $R9 first
    ${Do}
        StrCpy $R5 0
        ${Do}
            StrCpy $R6 $R4 1 $R5
            ${If} $R6 == ";"
            ${OrIf} $R6 == ""
                ${ExitDo}
            ${EndIf}
            IntOp $R5 $R5 + 1
        ${Loop}
        StrCpy $R7 $R4 $R5
        IntOp $R5 $R5 + 1
        StrCpy $R4 $R4 "" $R5
        StrCpy $R8 $R7 "" -1
        ${If} $R8 == "\"
            StrCpy $R8 $R7 -1
        ${Else}
            StrCpy $R8 $R7
        ${EndIf}
        ${If} $R8 == $R1
            IntOp $R3 $R3 + 1
        ${ElseIf} $R9 == first
            StrCpy $R2 $R7
            StrCpy $R9 ""
        ${Else}
            StrCpy $R2 "$R2;$R7"
        ${EndIf}
        ${If} $R6 == ""
            ${ExitDo}
        ${EndIf}
    ${Loop}
FunctionEnd
!macroend
!insertmacro PATH_WITHOUT ""
!insertmacro PATH_WITHOUT "un."

!macro BROADCAST_ENVIRONMENT
    ; Running programs (Explorer, and through it new consoles) reread it.
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
!macroend

Section "ravel_tool (required)" SEC_PROGRAM
    SectionIn RO
    ; The window may have been opened since the setup started.
    Call WaitForWindowClosed
    SetShellVarContext current
    SetOutPath "$INSTDIR"
    ; Over an earlier version: the programs are replaced; ravel_tool.ini is
    ; not among the files, so the user's configuration stays as it is.
    File "${SOURCE}\ravel_tool.exe"
    File "${SOURCE}\ravel_tool.com"
    File "${SOURCE}\README.txt"
    File "${SOURCE}\list.schema.json"
!if /FileExists "${SOURCE}\ravel_tool.ps1"
    File "${SOURCE}\ravel_tool.ps1"
!endif
    WriteUninstaller "$INSTDIR\uninstall.exe"
    ; Earlier versions put a lone shortcut in the Start menu.
    Delete "$SMPROGRAMS\ravel_tool.lnk"
    CreateDirectory "$SMPROGRAMS\ravel_tool"
    CreateShortcut "$SMPROGRAMS\ravel_tool\ravel_tool.lnk" "$INSTDIR\ravel_tool.exe" "" "$INSTDIR\ravel_tool.exe" 0
    CreateShortcut "$SMPROGRAMS\ravel_tool\README.lnk" "$INSTDIR\README.txt"
    WriteRegStr HKCU "${KEY}" "DisplayName" "ravel_tool"
    WriteRegStr HKCU "${KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKCU "${KEY}" "Publisher" "Orvanta"
    WriteRegStr HKCU "${KEY}" "DisplayIcon" "$INSTDIR\ravel_tool.exe"
    WriteRegStr HKCU "${KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKCU "${KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKCU "${KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKCU "${KEY}" "NoModify" 1
    WriteRegDWORD HKCU "${KEY}" "NoRepair" 1
SectionEnd

Section "Add ravel_tool to PATH" SEC_PATH
    Call ReadUserPath
    ${If} $R1 == unreadable
        DetailPrint "PATH not changed: your PATH is too long for this setup to rewrite safely."
        MessageBox MB_OK|MB_ICONINFORMATION "Your PATH was left as it is: it is too long for this setup to rewrite safely. Add $INSTDIR to it yourself." /SD IDOK
        Return
    ${EndIf}
    StrCpy $R1 $INSTDIR
    Call PathWithout
    ${If} $R3 > 0
        DetailPrint "PATH already holds $INSTDIR"
        Return
    ${EndIf}
    ${If} $R0 == ""
        StrCpy $R2 $INSTDIR
    ${Else}
        StrCpy $R8 $R0 "" -1
        ${If} $R8 == ";"
            StrCpy $R2 "$R0$INSTDIR"
        ${Else}
            StrCpy $R2 "$R0;$INSTDIR"
        ${EndIf}
    ${EndIf}
    StrLen $R8 $R2
    ${If} $R8 >= ${NSIS_MAX_STRLEN}
        DetailPrint "PATH not changed: it would become too long for this setup to write."
        MessageBox MB_OK|MB_ICONINFORMATION "Your PATH was left as it is: with $INSTDIR it would be too long for this setup to write. Add the folder yourself." /SD IDOK
        Return
    ${EndIf}
    WriteRegExpandStr HKCU "Environment" "Path" $R2
    !insertmacro BROADCAST_ENVIRONMENT
    DetailPrint "Added $INSTDIR to your PATH"
SectionEnd

Function .onInit
    ClearErrors
    ${GetParameters} $0
    ${GetOptions} $0 "/NOPATH" $1
    ${IfNot} ${Errors}
        !insertmacro UnselectSection ${SEC_PATH}
    ${EndIf}
    Call WaitForWindowClosed
FunctionEnd

Function un.onInit
    Call un.WaitForWindowClosed
FunctionEnd

Section "Uninstall"
    Call un.WaitForWindowClosed
    SetShellVarContext current
    Delete "$SMPROGRAMS\ravel_tool\ravel_tool.lnk"
    Delete "$SMPROGRAMS\ravel_tool\README.lnk"
    RMDir "$SMPROGRAMS\ravel_tool"
    Delete "$SMPROGRAMS\ravel_tool.lnk"
    Delete "$INSTDIR\ravel_tool.exe"
    Delete "$INSTDIR\ravel_tool.com"
    Delete "$INSTDIR\README.txt"
    Delete "$INSTDIR\list.schema.json"
    Delete "$INSTDIR\ravel_tool.ps1"
    Delete "$INSTDIR\uninstall.exe"
    DeleteRegKey HKCU "${KEY}"
    Call un.ReadUserPath
    ${If} $R1 == ok
        StrCpy $R1 $INSTDIR
        Call un.PathWithout
        ${If} $R3 > 0
            ${If} $R2 == ""
                DeleteRegValue HKCU "Environment" "Path"
            ${Else}
                WriteRegExpandStr HKCU "Environment" "Path" $R2
            ${EndIf}
            !insertmacro BROADCAST_ENVIRONMENT
        ${EndIf}
    ${ElseIf} $R1 == unreadable
        DetailPrint "PATH not changed: it is too long for this uninstaller to rewrite safely; remove $INSTDIR from it yourself."
    ${EndIf}
    ; Only when empty: a configuration file left there keeps its folder.
    RMDir "$INSTDIR"
SectionEnd
