; The Tarnwick installer: the driver folder in %WINDIR%\twain_32\Tarnwick, where TWAIN managers
; look for data sources, and tarnscan with its README and licences in Program Files\Tarnwick.
; makensis -DVERSION=1.2.3 -DVERSION_NUMBERS=1.2.3.0 -DFILES=dir -DOUTFILE=setup.exe tarnwick.nsi
; FILES holds install_files.nsh and uninstall_files.nsh (packaging/windows/stage.cmake).
Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarnwick"

Name "Tarnwick ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\Tarnwick"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"

VIProductVersion "${VERSION_NUMBERS}"
VIFileVersion "${VERSION_NUMBERS}"
VIAddVersionKey /LANG=1033 "ProductName" "Tarnwick"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "FileDescription" "Tarnwick installer"
VIAddVersionKey /LANG=1033 "LegalCopyright" "The licences are in the install folder (licences)"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Tarnwick"
  !include "${FILES}\install_files.nsh"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Tarnwick ${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  !include "${FILES}\uninstall_files.nsh"
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: files a user left there stay.
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
