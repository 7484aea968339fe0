; Per-user installer of ravel_tool for 64-bit Windows:
;   makensis -DVERSION=<x.y.z.w> -DSOURCE=<folder with the programs and the icon> -DOUTFILE=<setup.exe> ravel_tool.nsi
; Installs into %LOCALAPPDATA%\Programs\ravel_tool without administrator
; rights. The uninstaller removes what was installed and nothing else: the
; configuration file the tool keeps beside itself (ravel_tool.ini, and its
; .bak copies) is the user's, and so is the folder while it holds one.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!define KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\ravel_tool"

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

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "ravel_tool"
    SetShellVarContext current
    SetOutPath "$INSTDIR"
    File "${SOURCE}\ravel_tool.exe"
    File "${SOURCE}\ravel_tool.com"
    WriteUninstaller "$INSTDIR\uninstall.exe"
    CreateShortcut "$SMPROGRAMS\ravel_tool.lnk" "$INSTDIR\ravel_tool.exe" "" "$INSTDIR\ravel_tool.exe" 0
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

Section "Uninstall"
    SetShellVarContext current
    Delete "$SMPROGRAMS\ravel_tool.lnk"
    Delete "$INSTDIR\ravel_tool.exe"
    Delete "$INSTDIR\ravel_tool.com"
    Delete "$INSTDIR\uninstall.exe"
    DeleteRegKey HKCU "${KEY}"
    ; Only when empty: a configuration file left there keeps its folder.
    RMDir "$INSTDIR"
SectionEnd
