; The per-user installer of Orvo Desktop Check-in for 64-bit Windows, made by scripts/windows/build:
;   makensis -DVERSION=1.0.0 -DBUILD=1 -DSTAGE=<deployed folder> -DENVFILE=<the installation's .env>
;            -DICON=<orvo-checkin.ico> -DOUTFILE=<...-setup.exe> orvo-checkin.nsi
; It installs under %LOCALAPPDATA%\Programs\OrvoCheckin without asking for administrator rights (the
; program writes its local log beside the executable, which a standard user may not do under
; Program Files), puts shortcuts in the Start menu and on the desktop, and registers its uninstaller
; in the user's "Apps" list. /S installs silently.

; A 64-bit installer: it writes the 64-bit view of the registry and runs where the program runs.
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel user

!ifndef VERSION
  !error "VERSION is not defined: run scripts/windows/build"
!endif
!ifndef BUILD
  !error "BUILD is not defined: run scripts/windows/build"
!endif
!ifndef STAGE
  !error "STAGE is not defined: run scripts/windows/build"
!endif
!ifndef ENVFILE
  !error "ENVFILE is not defined: run scripts/windows/build"
!endif
!ifndef ICON
  !error "ICON is not defined: run scripts/windows/build"
!endif
!ifndef OUTFILE
  !error "OUTFILE is not defined: run scripts/windows/build"
!endif

!define NAME "Orvo Desktop Check-in"
!define MAKER "Orvo"
!define EXE "orvo-checkin.exe"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\OrvoCheckin"

!include "MUI2.nsh"

Name "${NAME}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\OrvoCheckin"
BrandingText "${NAME} ${VERSION}+${BUILD}"
VIProductVersion "${VERSION}.${BUILD}"
VIAddVersionKey /LANG=1046 "ProductName" "${NAME}"
VIAddVersionKey /LANG=1046 "CompanyName" "${MAKER}"
VIAddVersionKey /LANG=1046 "FileDescription" "Instalador do ${NAME}"
VIAddVersionKey /LANG=1046 "FileVersion" "${VERSION}+${BUILD}"
VIAddVersionKey /LANG=1046 "ProductVersion" "${VERSION}+${BUILD}"
VIAddVersionKey /LANG=1046 "LegalCopyright" "© ${MAKER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\${EXE}"
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "PortugueseBR"

Function .onInit
  SetShellVarContext current
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section "Install"
  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*.*"
  ; The installation's own settings: the file named when this installer was made.
  SetOutPath "$INSTDIR\assets"
  File /oname=.env "${ENVFILE}"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\${NAME}.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0
  CreateShortcut "$DESKTOP\${NAME}.lnk" "$INSTDIR\${EXE}" "" "$INSTDIR\${EXE}" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${NAME}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}+${BUILD}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${MAKER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${EXE},0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  !ifdef SIZE_KB
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
  !endif
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\${NAME}.lnk"
  Delete "$DESKTOP\${NAME}.lnk"
  ; The folder is always the fixed one above (there is no page to choose another), so removing it
  ; whole takes only what this installer and the program put there.
  RMDir /r "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
